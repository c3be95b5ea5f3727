// Vertical lists: items added, removed, moved and scrolled (buttons, wheel, held button), the scroll
// buttons coming and going, scrolling to an item, the repair of broken places and the item events.
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <wx/bmpbuttn.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>

#include "FrameTestSupport.h"
#include "tests/support/WaitFor.h"
#include "toolkit/qzCategorySelectionList.h"
#include "toolkit/qzILayoutListItem.h"
#include "toolkit/qzISelectedItem.h"
#include "toolkit/qzListFormatEvent.h"

using namespace painttest;
using namespace frametest;

namespace {

// A row of the list: a painted panel that the layout moves, and that can be selected.
class Row : public RecordingPanel, public qzILayoutListItem, public qzISelectedItem
{
public:
    // The row's parent window is the inner list, so its position is in inner-list coordinates and
    // it is deleted along with that list unless destroyItem comes first.
    Row(qzVerticalBtList* list, const std::string& name, int height = 30)
        : RecordingPanel(name, list->getInnerTransObject(), list->getInnerList(), wxRect(0, 0, 50, height)),
          name(name)
    {
    }
    wxPoint getPosition() override { return GetPosition(); }
    wxSize getSize() override { return GetSize(); }
    // The batch may be null: the test that misplaces rows by hand passes none.
    bool moveTo(const wxPoint& position, HDWP batch) override { return qzMoveWindowTo(this, position, batch); }
    wxWindow* getWindow() override { return this; }
    qzITransObject* getTransObject() override { return this; }
    void enableItem(bool enable) override { Enable(enable); }
    void destroyItem() override { Destroy(); }
    void setSelected(bool selected) override { m_selected = selected; }
    bool isSelected() override { return m_selected; }
    void onSelectionChanged() override {}

    std::string name;

private:
    bool m_selected = false;
};

// 50 x 100 with 50 x 18 buttons: the inner list is 50 x 92 at y 8 without the buttons, 50 x 64 at
// y 18 with them; rows are 30 high.
class VerticalListTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        top = new TestTopWindow(wxSize(200, 200));
        list = new qzCategorySelectionList(top, true, top, wxID_ANY, wxPoint(10, 10), wxSize(50, 100));
        top->Show();
    }
    // Deleting the top window deletes its child windows too, so the list and its remaining rows
    // need no cleanup of their own. Events still queued run here, before the next test starts.
    void TearDown() override
    {
        delete top;
        runPendingEvents();
    }

    // Index -1 appends at the end. The returned pointer stays usable until the row is destroyed or
    // its list goes.
    Row* append(const std::string& name, int index = -1)
    {
        Row* row = new Row(list, name);
        list->insertItem(row, index, false);
        return row;
    }
    // Names follow the alphabet from A, so four rows read "ABCD" and a changed order shows up in
    // names().
    void appendRows(int count)
    {
        for (int k = 0; k < count; ++k)
            append(std::string(1, static_cast<char>('A' + k)));
    }
    // takeItems empties the list but leaves the row windows alive, so each one is destroyed by
    // hand. The cast result is not checked: everything in the list has to be a qzIListItem.
    void removeAllRows()
    {
        qzLayoutElementVector old;
        list->takeItems(old);
        for (qzILayoutElement* element : old)
            dynamic_cast<qzIListItem*>(element)->destroyItem();
        runPendingEvents();
    }
    qzVerticalInnerList& inner() { return *static_cast<qzVerticalInnerList*>(list->getInnerList()); }
    // The tops are relative to the inner list, so a negative value means that the row starts above
    // its upper edge. A list scrolled down by one row of 30 begins with -30.
    std::vector<int> tops()
    {
        std::vector<int> out;
        for (int i = 0; i < list->getItemCount(); ++i)
            out.push_back(list->getItem(i)->getPosition().y);
        return out;
    }
    // The cast is unchecked, so this works for lists filled with Row objects and nothing else.
    std::string names()
    {
        std::string out;
        for (int i = 0; i < list->getItemCount(); ++i)
            out += static_cast<Row*>(list->getItem(i))->name;
        return out;
    }
    wxWindow* up() { return list->getScrollUpButton(); }
    wxWindow* down() { return list->getScrollDownButton(); }

    TestTopWindow* top = nullptr;
    qzCategorySelectionList* list = nullptr;
};

// Both rectangles follow from the height of 100: alone, 8 + 92 reaches the lower edge; between the
// buttons, 18 + 64 = 82 is where the lower button begins, and its 18 pixels fill the rest.
const wxRect kInnerAlone(0, 8, 50, 92);
const wxRect kInnerBetweenButtons(0, 18, 50, 64);

}  // namespace

// One list serves all cases, emptied before each. Three rows take 90 pixels and fit into 92; four
// take 120, so the buttons appear and the view shrinks to 64.
TEST_F(VerticalListTest, OperationsByTheTable)
{
    typedef std::function<void(VerticalListTest&)> Step;
    struct ListCase
    {
        const char* name;
        int rows;
        Step step;
        std::string order;
        std::vector<int> tops;
        wxRect inner;
        bool upEnabled;
        bool downEnabled;
    };
    // Negative steps move the rows up and so show what lies further down; one step is one row, 30
    // pixels.
    auto scrollBy = [](int steps) { return [steps](VerticalListTest& t) { t.list->scroll(steps); }; };
    // The furthest scroll is the height of the rows less the view: 120 - 64 = 56 for four rows, so
    // three steps stop at -56 instead of -90 and the last row ends at 34 + 30 = 64. Five rows
    // allow 150 - 64 = 86, so after two steps, at -60, both directions are still open.
    const ListCase cases[] = {
        {"three fit", 3, [](VerticalListTest&) {}, "ABC", {0, 30, 60}, kInnerAlone, false, false},
        {"a fourth overflows", 4, [](VerticalListTest&) {}, "ABCD", {0, 30, 60, 90}, kInnerBetweenButtons, false, true},
        {"one step down", 4, scrollBy(-1), "ABCD", {-30, 0, 30, 60}, kInnerBetweenButtons, true, true},
        {"the last stops at the bottom", 4, scrollBy(-3), "ABCD", {-56, -26, 4, 34}, kInnerBetweenButtons, true, false},
        {"two steps at once", 5, scrollBy(-2), "ABCDE", {-60, -30, 0, 30, 60}, kInnerBetweenButtons, true, true},
        {"back up past the top", 5,
         [](VerticalListTest& t) {
             // The two steps lead to -60; five steps back would give 90, but the first row stops
             // at 0.
             t.list->scroll(-2);
             t.list->scroll(5);
         },
         "ABCDE", {0, 30, 60, 90, 120}, kInnerBetweenButtons, false, true},
        {"removed until it fits", 4,
         [](VerticalListTest& t) { t.list->removeItem(-1, 1, false)->destroyItem(); }, "ABC", {0, 30, 60},
         kInnerAlone, false, false},
        {"removed from the middle", 4,
         [](VerticalListTest& t) { t.list->removeItem(1, 1, false)->destroyItem(); }, "ACD", {0, 30, 60},
         kInnerAlone, false, false},
        {"moved to the end", 4, [](VerticalListTest& t) { t.list->moveItem(0, 3, false); }, "BCDA", {0, 30, 60, 90},
         kInnerBetweenButtons, false, true},
        {"inserted first after a scroll lays out from the top", 4,
         [](VerticalListTest& t) {
             // The row inserted at index 0 stands at 0, not at the scrolled -30: the offset is
             // given up.
             t.list->scroll(-1);
             t.append("N", 0);
         },
         "NABCD", {0, 30, 60, 90, 120}, kInnerBetweenButtons, false, true},
        {"inserted further down continues from the scrolled place", 4,
         [](VerticalListTest& t) {
             // Here the offset survives: A stays at -30 and B at 0, N takes 30, and C moves from
             // 30 to 60.
             t.list->scroll(-1);
             t.append("N", 2);
         },
         "ABNCD", {-30, 0, 30, 60, 90}, kInnerBetweenButtons, true, true},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        removeAllRows();
        appendRows(c.rows);

        c.step(*this);
        EXPECT_EQ(c.order, names());
        EXPECT_EQ(c.tops, tops());
        EXPECT_EQ(c.inner, inner().GetRect());
        EXPECT_EQ(c.inner.GetSize(), inner().getSize()) << "the layout size follows the window";
        // The expected rectangle also tells whether the buttons should show, so the table needs no
        // column for it. Their enabled state is compared just for shown buttons.
        const bool buttons = c.inner == kInnerBetweenButtons;
        EXPECT_EQ(buttons, up()->IsShown());
        EXPECT_EQ(buttons, down()->IsShown());
        if (buttons) {
            EXPECT_EQ(c.upEnabled, up()->IsEnabled());
            EXPECT_EQ(c.downEnabled, down()->IsEnabled());
        }
    }
}

TEST_F(VerticalListTest, ScrollButtonsAreSkinnedAndPlacedAtBothEnds)
{
    StandInButtonMaker maker;
    // The list from SetUp makes way for one that gets its buttons from the maker. A deleted wx
    // child leaves its parent's list of children, so TearDown does not delete it again.
    delete list;
    list = new qzCategorySelectionList(top, true, top, wxID_ANY, wxPoint(10, 10), wxSize(50, 100), 0,
                                       wxT("qzCategorySelectionList"), ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR,
                                       maker);
    appendRows(4);
    // The order of the requests matters to the checks below: the up button is asked for first, the
    // down button second.
    ASSERT_EQ(2u, maker.requests.size());
    EXPECT_EQ(wxString("btnScrollUp_normal.png"), maker.requests[0].normal);
    EXPECT_EQ(wxString("btnScrollUp_hover.png"), maker.requests[0].hover);
    EXPECT_EQ(wxString("btnScrollUp_down.png"), maker.requests[0].pressed);
    EXPECT_EQ(wxString("btnScrollUp_disable.png"), maker.requests[0].disabled);
    EXPECT_EQ(wxString("btnScrollDown_normal.png"), maker.requests[1].normal);
    EXPECT_EQ(36, maker.requests[1].bitmapAlignment);
    EXPECT_EQ(wxRect(0, 0, 50, 18), up()->GetRect());
    EXPECT_EQ(wxRect(0, 82, 50, 18), down()->GetRect());
    // The maker is a local of this test, while the list would otherwise live until TearDown.
    // Deleting the list here keeps it from outliving its maker.
    delete list;
    list = nullptr;
}

TEST_F(VerticalListTest, ListsShareTheirScrollPictures)
{
    qzCategorySelectionList* other = new qzCategorySelectionList(top, true, top, wxID_ANY, wxPoint(80, 10), wxSize(50, 100));
    appendRows(4);
    for (int k = 0; k < 4; ++k)
        other->insertItem(new Row(other, "O"), -1, false);
    const struct
    {
        const char* name;
        wxWindow* mine;
        wxWindow* theirs;
    } cases[] = {{"up", list->getScrollUpButton(), other->getScrollUpButton()},
                 {"down", list->getScrollDownButton(), other->getScrollDownButton()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast gives null for any other kind of button, so the assertion has to come before
        // the first use.
        const auto* mine = dynamic_cast<wxBitmapButton*>(c.mine);
        const auto* theirs = dynamic_cast<wxBitmapButton*>(c.theirs);
        ASSERT_TRUE(mine && theirs) << "the toolkit's own buttons";
        ASSERT_TRUE(mine->GetBitmapLabel().IsOk());
        // IsSameAs compares the shared data behind the two bitmaps, not their pixels: two
        // separately loaded copies of one picture would fail here.
        EXPECT_TRUE(mine->GetBitmapLabel().IsSameAs(theirs->GetBitmapLabel())) << "loaded once per process";
        EXPECT_TRUE(mine->GetBitmapDisabled().IsSameAs(theirs->GetBitmapDisabled()));
    }
}

TEST_F(VerticalListTest, ButtonClicksScrollOneRowEach)
{
    appendRows(4);
    pushButton(down());
    EXPECT_EQ((std::vector<int>{-30, 0, 30, 60}), tops());
    // Two more clicks would lead to -90, but the rows end at -56. The click back up counts from
    // there, -56 + 30 = -26, and does not return to a multiple of 30.
    pushButton(down());
    pushButton(down());
    EXPECT_EQ((std::vector<int>{-56, -26, 4, 34}), tops());
    EXPECT_FALSE(down()->IsEnabled());
    pushButton(up());
    EXPECT_EQ((std::vector<int>{-26, 4, 34, 64}), tops());
    EXPECT_TRUE(down()->IsEnabled());
}

TEST_F(VerticalListTest, HeldButtonRepeatsUntilTheEndThenTheTimerStops)
{
    appendRows(5);
    // Five rows can scroll by 86, so the three steps end at -86 and the held button has several
    // repeats to make before the top is reached.
    list->scroll(-3);
    ASSERT_TRUE(up()->IsEnabled());
    sendMouse(up(), wxEVT_LEFT_DOWN, wxPoint(5, 5), true);
    EXPECT_TRUE(list->isScrollTimerRunning());
    // The wait has to pump events, since the timer could not fire otherwise. The limit turns a
    // timer that never stops into a failure instead of a hang.
    ASSERT_TRUE(qztest::waitForPumping([this] { return !list->isScrollTimerRunning(); }, 20000));
    EXPECT_EQ(0, tops()[0]);
    EXPECT_FALSE(up()->IsEnabled());

    // Press and release follow each other without pumping in between. The first row is still at
    // -30 afterwards, so the press by itself scrolls nothing before the timer fires.
    list->scroll(-1);
    sendMouse(up(), wxEVT_LEFT_DOWN, wxPoint(5, 5), true);
    sendMouse(up(), wxEVT_LEFT_UP, wxPoint(5, 5), false);
    EXPECT_FALSE(list->isScrollTimerRunning()) << "release stops it";
    EXPECT_EQ(-30, tops()[0]);
}

// The entries build on each other and cannot be reordered. Three turns of 40 add up to one delta
// of 120 and move the rows from -90 to -60; three of -40 take them back; -240 / 120 gives two
// steps at once, to -150.
TEST_F(VerticalListTest, WheelTurnsIntoWholeStepsByTheTable)
{
    struct WheelStep
    {
        const char* name;
        int rotation;
        int delta;
        int firstTop;
    };
    // One turn after the other: what a turn leaves over counts with the next.
    const WheelStep steps[] = {
        {"a third of a step", 40, 120, -90},
        {"two thirds", 40, 120, -90},
        {"the third third makes a step", 40, 120, -60},
        {"back a third", -40, 120, -60},
        {"back two thirds", -40, 120, -60},
        {"back a whole step", -40, 120, -90},
        {"a large turn makes two steps", -240, 120, -150},
        {"a zero delta is ignored", -240, 0, -150},
    };
    appendRows(8);
    // Eight rows are 240 high and can scroll by 176, so no turn in the table, the furthest ending
    // at -150, runs into an end of the list.
    list->scroll(-3);
    ASSERT_EQ(-90, tops()[0]);
    for (const WheelStep& step : steps) {
        SCOPED_TRACE(step.name);
        // The event is built by hand and processed synchronously, so the new place can be read
        // right after the call.
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.m_wheelRotation = step.rotation;
        wheel.m_wheelDelta = step.delta;
        list->GetEventHandler()->ProcessEvent(wheel);
        EXPECT_EQ(step.firstTop, tops()[0]);
    }
}

TEST_F(VerticalListTest, ScrollToItemByTheTable)
{
    struct ToItemCase
    {
        const char* name;
        int scrolled;  // steps scrolled down first
        int index;
        bool stepWhenCut;
        int expectedTopOfItem;  // where the item stands afterwards
    };
    // 8 rows: at the top the inner list shows rows 0 and 1 whole and 4 pixels of row 2.
    const ToItemCase cases[] = {
        {"below, stepped in whole", 0, 5, true, 30},
        {"below, left cut at the bottom", 0, 5, false, 60},
        {"above", 5, 1, false, 0},
        {"the last", 0, -1, true, 34},
        {"cut at the bottom stays cut", 0, 2, false, 60},
        {"cut at the bottom stepped in", 0, 2, true, 30},
        {"visible stays", 0, 1, true, 30},
    };
    appendRows(8);
    for (const ToItemCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Eight steps up lead to the top from wherever the case before stopped, since the list
        // scrolls by 176 at most. The start of the case is then counted from there.
        list->scroll(8);
        list->scroll(-c.scrolled);
        list->scrollToItem(c.index, c.stepWhenCut);
        int index = c.index == -1 ? list->getItemCount() - 1 : c.index;
        EXPECT_EQ(c.expectedTopOfItem, list->getItem(index)->getPosition().y);
    }
}

namespace {

// Answers every modal box at once and keeps what it showed.
class BoxCatcher : public wxModalDialogHook
{
public:
    // Registration is global to the process, so the catcher sees the boxes of all windows until
    // its destructor takes it out again.
    BoxCatcher() { Register(); }
    ~BoxCatcher() override { Unregister(); }
    // Any result but wxID_NONE makes ShowModal return it without showing the dialog, so a box
    // cannot block the test.
    int Enter(wxDialog* dialog) override
    {
        titles.push_back(dialog->GetTitle());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
    std::vector<wxString> titles;
};

}  // namespace

TEST_F(VerticalListTest, ScrollToItemFindsItsWayAcrossGapsBetweenRows)
{
    struct GapCase
    {
        const char* name;
        int gap;
        int rows;
        int shift;  // the rows moved by, so that the probe point falls into a gap
        int index;
        bool repairs;  // the steps themselves find no row to count from and lay the list out again
    };
    // Rows repeat every 30 pixels plus the gap. With gap 10 and shift -115, row 2 ends at -5 and
    // row 3 starts at 5, so y 0 hits no row. With gap 4, row 1 ends at 64, the height of the view.
    // With gap 40, four rows are 240 high and -176 is the very end; row 2 ends at -6 and row 3
    // starts at 34.
    const GapCase cases[] = {
        // The top of the list lies between two rows.
        {"above", 10, 6, -115, 0, false},
        // The bottom lies between two rows, with a row at the top.
        {"below", 4, 6, 0, 5, false},
        // At the end of the list: a step the wrong way moves nothing and would leave the row hidden.
        {"above, at the end", 40, 4, -176, 0, true},
    };
    for (const GapCase& c : cases) {
        SCOPED_TRACE(c.name);
        removeAllRows();
        // The gap is set while the list is empty, so the rows added next are laid out with it.
        inner().setVerticalGap(c.gap);
        appendRows(c.rows);
        // Scrolling the inner list directly moves the rows by pixels instead of whole steps, which
        // is how the gap gets under the probe point.
        inner().scrollBy(0, c.shift, DirtyRegionPtr(), false);
        // Created after the setup, so the boxes counted are those raised by scrollToItem.
        BoxCatcher boxes;
        list->scrollToItem(c.index, true);
        wxRect row(list->getItem(c.index)->getPosition(), list->getItem(c.index)->getSize());
        EXPECT_TRUE(inner().GetClientRect().Contains(row)) << row.y;
        EXPECT_EQ(c.repairs, !boxes.titles.empty());
    }
}

TEST_F(VerticalListTest, BrokenPlacesAreRepairedAfterABox)
{
    appendRows(4);
    // Moving the rows directly goes past the list's own layout: they stand at x 5 and y 7, 37, 67
    // and 97, where no scrolling would put them.
    for (int i = 0; i < 4; ++i)
        list->getItem(i)->moveTo(wxPoint(5, 7 + 30 * i), nullptr);
    BoxCatcher boxes;
    list->scroll(-1);
    ASSERT_EQ(1u, boxes.titles.size());
    EXPECT_EQ(wxString::FromUTF8("系统错误"), boxes.titles[0]);
    // The failed scroll ends in a fresh layout from the top and is not made up for: the first row
    // is at 0, not at -30.
    EXPECT_EQ((std::vector<int>{0, 30, 60, 90}), tops());
    EXPECT_EQ(wxPoint(0, 0), list->getItem(0)->getPosition());
    list->scroll(-1);
    EXPECT_EQ(1u, boxes.titles.size()) << "the repaired list scrolls again";
    EXPECT_EQ(-30, tops()[0]);
}

TEST_F(VerticalListTest, ItemEventsReachTheListOwnerWithTheirIndex)
{
    appendRows(3);
    std::vector<qzListEvent> received;
    // The handler stores copies, because the event itself may be gone when the checks run.
    top->Bind(qzEVT_LIST_ITEM_ACTIVATED, [&received](qzListEvent& e) { received.push_back(e); });

    struct NotifyCase
    {
        const char* name;
        int index;
        bool immediate;
        int expected;  // -2: nothing arrives
    };
    const NotifyCase cases[] = {{"immediate", 1, true, 1},
                                {"the last", -1, true, 2},
                                {"beyond the count", 3, true, -2},
                                {"posted", 0, false, 0}};
    for (const NotifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        list->notifyItemEvent(c.index, c.immediate);
        // A posted event waits in the queue, so nothing may have arrived before the pending events
        // run.
        if (!c.immediate) {
            EXPECT_TRUE(received.empty());
            runPendingEvents();
        }
        if (c.expected == -2) {
            EXPECT_TRUE(received.empty());
            continue;
        }
        ASSERT_EQ(1u, received.size());
        EXPECT_EQ(c.expected, received[0].getIndex());
        EXPECT_EQ(list->GetId(), received[0].GetId());
        EXPECT_EQ(list->getItem(c.expected), received[0].getItem());
    }

    received.clear();
    // Activation reported by the row itself arrives with the list's id and the list as its event
    // object, so the owner need not know the row's window.
    list->getItem(2)->notifyActivated();
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ(2, received[0].getIndex());
    EXPECT_EQ(list->GetId(), received[0].GetId());
    EXPECT_EQ(static_cast<wxObject*>(list), received[0].GetEventObject());
}

TEST_F(VerticalListTest, GrownItemLaysOutTheRestAndRepaintsLater)
{
    appendRows(4);
    top->delayRegion().Clear();
    Row* grown = static_cast<Row*>(list->getItem(1));
    // Resizing alone is not what the list is told about; the notification is. The grown row keeps
    // its top at 30 and ends at 75, which moves the next two to 75 and 105.
    grown->SetSize(50, 45);
    grown->notifyFormatChanged();
    EXPECT_EQ((std::vector<int>{0, 30, 75, 105}), tops());
    EXPECT_FALSE(top->delayRegion().IsEmpty()) << "repainted on the next tick";

    std::vector<qzListFormatEvent> forwarded;
    top->Bind(qzEVT_LIST_FORMAT, [&forwarded](qzListFormatEvent& e) { forwarded.push_back(e); });
    // The event is sent to the inner list with an item but no index set here; the top window
    // receives it with that item's index, 3.
    qzListFormatEvent forward(qzEVT_LIST_FORMAT, -1);
    forward.setItem(list->getItem(3));
    forward.setForward(true);
    inner().GetEventHandler()->ProcessEvent(forward);
    ASSERT_EQ(1u, forwarded.size());
    EXPECT_EQ(3, forwarded[0].getIndex());
    EXPECT_EQ((std::vector<int>{0, 30, 75, 105}), tops()) << "a forwarded event lays out nothing";
}

TEST_F(VerticalListTest, RemovedRowsPlaceShowsWhatNowLiesThere)
{
    // The list repaints the place at once or with the window's next tick (its delay region); at once, only a
    // row no longer shown leaves it.
    const struct
    {
        const char* name;
        bool delayPaint;
        bool hiddenFirst;
    } cases[] = {{"at once, hidden first", false, true}, {"on the next tick, destroyed meanwhile", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        removeAllRows();
        appendRows(3);
        // Everything is painted once and the delay region emptied, so that what changes afterwards
        // comes from the removal.
        top->refreshRect(top->GetClientRect(), true, false);
        top->delayRegion().Clear();
        // The last row's middle, in the window's buffer: the list at (10, 10), its inner list 8 lower.
        const wxPoint lastRow(10 + 25, 10 + 8 + 60 + 15);
        // The probe point is (35, 93) in the window. It has to show the row's opaque red first, or
        // its disappearance would prove nothing.
        const Pixel rowPixel = pixelAt(top->buffer(), lastRow.x, lastRow.y);
        ASSERT_EQ(premultiplied(wxColour(255, 0, 0, 255)), rowPixel);
        if (c.hiddenFirst)
            list->getItem(2)->getWindow()->Hide();
        list->removeItem(-1, 1, c.delayPaint)->destroyItem();
        if (c.delayPaint) {
            EXPECT_EQ(wxInRegion, top->delayRegion().Contains(lastRow));
            // The next tick is played by hand. The region is copied before it is cleared, since
            // the copy is what gets repainted.
            const wxRegion later(top->delayRegion());
            top->delayRegion().Clear();
            top->refreshRegion(later, true, false);
        }
        // The pixel is read before the full repaint, which then supplies the reference: a partial
        // repaint has to leave the same colour as painting everything.
        const Pixel shown = pixelAt(top->buffer(), lastRow.x, lastRow.y);
        top->refreshRect(top->GetClientRect(), true, false);
        EXPECT_FALSE(shown == rowPixel) << "the removed row still shows";
        EXPECT_EQ(pixelAt(top->buffer(), lastRow.x, lastRow.y), shown) << describe(shown);
    }
}
