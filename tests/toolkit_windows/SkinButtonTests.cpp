// The toolkit's own skinned buttons on real layered windows: a frame's title buttons and a list's scroll
// buttons exist without any set-up, show their pictures and act on a click.
#include <gtest/gtest.h>
#include <wx/msw/wrapwin.h>

#include "../toolkit_controls/ControlTestSupport.h"
#include "FrameTestSupport.h"
#include "tests/support/WaitFor.h"
#include "toolkit/qzBitmapLabelButton.h"
#include "toolkit/qzBmpFrame.h"
#include "toolkit/qzCategorySelectionList.h"
#include "toolkit/qzNewListItemControl.h"
#include "toolkit/qzRenderer.h"

using namespace painttest;
using namespace controltest;

namespace {

class CountingFrame : public qzBmpFrame
{
public:
    CountingFrame() : qzBmpFrame(nullptr, wxID_ANY, wxT("titled"), wxPoint(30, 30), wxSize(300, 200), frametest::kTestFrameStyle) {}
    // Only counts and does not call the base class, so the frame stays on the screen for the
    // checks that follow.
    void minimize() override { ++minimizeCalls; }
    int minimizeCalls = 0;
};

const wxBitmap& frameBuffer(qzBmpFrame* frame)
{
    return *frame->paintBuffer().bufferBitmap;
}

// What a user sees: the window repaints on its own ticks, nothing is asked of it.
bool comesToShow(qzBmpFrame* frame, const wxPoint& place, const wxChar* picture)
{
    const wxBitmap expected = skinBitmap(picture);
    // Events are pumped between the looks at the buffer, because the repaint comes from the
    // window's timer and its ticks have to be delivered.
    return qztest::waitForPumping([&] { return bufferShows(frameBuffer(frame), place, expected, 12); }, 5000);
}

}  // namespace

TEST(SkinButtons, FrameTitleButtonsShowTheirPicturesAndAct)
{
    CountingFrame* frame = new CountingFrame;
    frame->Show();
    runPendingEvents();

    struct TitleCase
    {
        const char* name;
        wxWindow* button;
        wxPoint place;
        const wxChar* normal;
        const wxChar* hover;
        const wxChar* pressed;
    };
    // In the 300 wide frame the buttons start 55 and 30 from the right edge. Being 20 wide, they
    // leave 5 between them (265 to 270) and 10 beside the close button.
    const TitleCase cases[] = {
        {"minimise", frame->getMinimizeButton(), wxPoint(245, 10), wxT("btnMinManager_normal.png"),
         wxT("btnMinManager_over.png"), wxT("btnMinManager_down.png")},
        {"close", frame->getCloseButton(), wxPoint(270, 10), wxT("btnCloseManager_normal.png"),
         wxT("btnCloseManager_over.png"), wxT("btnCloseManager_down.png")},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.name);
        qzBitmapButton* button = dynamic_cast<qzBitmapButton*>(c.button);
        // Stops the test on a null pointer, since the button is used in the lines below.
        ASSERT_NE(nullptr, button) << "the toolkit's bitmap button";
        EXPECT_EQ(wxRect(c.place, wxSize(20, 17)), button->GetRect());
        // The normal picture must be there after the first paint, without waiting for a tick.
        EXPECT_TRUE(bufferShows(frameBuffer(frame), c.place, skinBitmap(c.normal), 12));

        hover(button, wxPoint(5, 5));
        EXPECT_TRUE(comesToShow(frame, c.place, c.hover)) << "hovered";
        pressLeft(button, wxPoint(5, 5));
        EXPECT_TRUE(comesToShow(frame, c.place, c.pressed)) << "pressed";
        // x = -50 is outside the button. A release on it would be a click, and the close button
        // would then destroy the frame before the checks are done.
        releaseLeft(button, wxPoint(-50, 5));  // let go off the button: no click yet
        leave(button);
        EXPECT_TRUE(comesToShow(frame, c.place, c.normal)) << "left";
    }

    // The minimise button comes first because the click on the close button ends the frame.
    click(frame->getMinimizeButton(), wxPoint(5, 5));
    EXPECT_EQ(1, frame->minimizeCalls);

    // Taken beforehand, because the frame object cannot be asked for it once it has been deleted.
    const HWND hwnd = static_cast<HWND>(frame->GetHWND());
    click(frame->getCloseButton(), wxPoint(5, 5));
    EXPECT_FALSE(frame->IsShown()) << "the close button hides the window at once";
    EXPECT_TRUE(qztest::waitForPumping(
        [&] {
            // The deletion waits for idle time, so each look at the handle is preceded by an idle
            // run.
            frametest::runIdle();
            return ::IsWindow(hwnd) == FALSE;
        },
        5000))
        << "and destroys it";
}

namespace {

using ItemControl = qzNewListItemControl<qzBitmapButton, qzILayoutListItem>;

// 120 x 100: four 30-high rows overflow the 92-high inner list, which the 18-high buttons shrink to 64.
class SkinScrollButtons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        top = new TestTopWindow(wxSize(200, 200));
        list = new qzCategorySelectionList(top, true, top, wxID_ANY, wxPoint(10, 10), wxSize(120, 100));
        top->Show();
        for (int k = 0; k < 4; ++k) {
            // Items are children of the inner list, not of the list itself, so their positions are
            // relative to the part that scrolls.
            ItemControl* item = new ItemControl(list->getInnerTransObject(), true, list->getInnerList(), wxID_ANY);
            item->SetSize(120, 30);
            list->insertItem(item, -1, false);
        }
        repaint(top);
    }
    void TearDown() override
    {
        leave(top);
        // Deleted directly instead of through Destroy, so the list and its items are gone at once
        // with their parent.
        delete top;
        runPendingEvents();
    }
    // Where a scroll picture stands in the buffer: centred at its own size in the widened button.
    wxPoint pictureAt(wxWindow* button, const wxBitmap& picture)
    {
        const wxRect rect = rectInTop(button);
        // Halves the space left over on each side. A button 18 high with a picture 10 high, for
        // example, would have it start 4 below the button's top.
        return rect.GetPosition() + wxPoint((rect.width - picture.GetWidth()) / 2, (rect.height - picture.GetHeight()) / 2);
    }
    bool shows(wxWindow* button, const wxChar* name)
    {
        const wxBitmap picture = skinBitmap(name);
        return bufferShows(top->buffer(), pictureAt(button, picture), picture, 12);
    }
    // The y position of each row in the inner list. Rows scrolled out at the top have negative
    // values, which makes the scroll offset readable from the first entry.
    std::vector<int> tops()
    {
        std::vector<int> out;
        for (int i = 0; i < list->getItemCount(); ++i)
            out.push_back(list->getItem(i)->getPosition().y);
        return out;
    }

    TestTopWindow* top = nullptr;
    qzCategorySelectionList* list = nullptr;
};

}  // namespace

TEST_F(SkinScrollButtons, ListScrollButtonsShowTheirPicturesAndScrollOnClick)
{
    wxWindow* up = list->getScrollUpButton();
    wxWindow* down = list->getScrollDownButton();
    ASSERT_NE(nullptr, dynamic_cast<qzBitmapLabelButton*>(up)) << "the toolkit's label button";
    ASSERT_NE(nullptr, dynamic_cast<qzBitmapLabelButton*>(down));
    EXPECT_TRUE(up->IsShown());
    EXPECT_EQ(wxRect(0, 0, 120, 18), up->GetRect()) << "as wide as the list";
    // The lower button ends at the bottom edge of the list: 100 - 18 = 82.
    EXPECT_EQ(wxRect(0, 82, 120, 18), down->GetRect());
    // At the top there is nothing to scroll up to, so the button is disabled and shows its
    // disabled picture.
    EXPECT_FALSE(up->IsEnabled());
    EXPECT_TRUE(shows(up, wxT("btnScrollUp_disable.png")));
    EXPECT_TRUE(shows(down, wxT("btnScrollDown_normal.png")));

    click(down, wxPoint(60, 9));
    repaint(top);
    // One click moves the rows by one row height, 30.
    EXPECT_EQ((std::vector<int>{-30, 0, 30, 60}), tops());
    EXPECT_TRUE(up->IsEnabled());
    EXPECT_TRUE(shows(up, wxT("btnScrollUp_normal.png")));

    click(down, wxPoint(60, 9));
    repaint(top);
    // The rows are 4 x 30 = 120 high and 64 of that is visible, so the offset ends at 56. The
    // second click would reach 60 and is cut to 56, and the last row then ends at 34 + 30 = 64.
    EXPECT_EQ((std::vector<int>{-56, -26, 4, 34}), tops()) << "the last row stops at the bottom";
    EXPECT_FALSE(down->IsEnabled());
    EXPECT_TRUE(shows(down, wxT("btnScrollDown_disable.png")));

    // Two clicks are enough to get back: the first goes from -56 to -26, the second would reach 4
    // and stops at 0.
    click(up, wxPoint(60, 9));
    click(up, wxPoint(60, 9));
    repaint(top);
    EXPECT_EQ((std::vector<int>{0, 30, 60, 90}), tops());
    EXPECT_FALSE(up->IsEnabled());
    EXPECT_TRUE(shows(up, wxT("btnScrollUp_disable.png")));
}

TEST(ComposedButtons, EachActionAndStateIsItsLabelOverItsStatesBackground)
{
    qzRenderer& renderer = qzGetRenderer();
    // Fills the global bitmaps the table points to, so it has to come before they are compared.
    renderer.loadButtonImages();
    const struct
    {
        const wxChar* action;
        // The order normal, hover, down has to be the same here and in the two name arrays below,
        // since one index is used for all three.
        const wxBitmap* states[3];
    } cases[] = {
        {wxT("Add"), {&btnAddNormal, &btnAddHover, &btnAddDown}},
        {wxT("AddFav"), {&btnAddFavNormal, &btnAddFavHover, &btnAddFavDown}},
        {wxT("MoveTo"), {&btnMoveToNormal, &btnMoveToHover, &btnMoveToDown}},
        {wxT("CopyTo"), {&btnCopyToNormal, &btnCopyToHover, &btnCopyToDown}},
    };
    const wxChar* backgrounds[3] = {wxT("btnBgNormal.png"), wxT("btnBgHover.png"), wxT("btnBgDown.png")};
    const wxChar* states[3] = {wxT("normal"), wxT("hover"), wxT("down")};
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(wxString::Format(wxT("%s %s"), c.action, states[i]).ToStdString());
            const wxBitmap label = skinBitmap(wxString::Format(wxT("btnText%s_%s.png"), c.action, states[i]));
            const wxBitmap expected = renderer.composeBitmap(skinBitmap(backgrounds[i]), label, 36, false);
            ASSERT_TRUE(c.states[i]->IsOk());
            const wxImage made = c.states[i]->ConvertToImage(), wanted = expected.ConvertToImage();
            // The sizes are compared first because memcmp reads the same number of bytes from both
            // images.
            ASSERT_EQ(wanted.GetSize(), made.GetSize());
            // wxImage keeps three bytes of colour per pixel and its alpha apart, so this compares
            // colours and not opacity.
            EXPECT_EQ(0, memcmp(wanted.GetData(), made.GetData(), wanted.GetWidth() * wanted.GetHeight() * 3));
        }
    }
    // The states differ from one another, so a picture put at the wrong state shows above.
    const wxImage normal = btnAddNormal.ConvertToImage(), hover = btnAddHover.ConvertToImage();
    EXPECT_NE(0, memcmp(normal.GetData(), hover.GetData(), normal.GetWidth() * normal.GetHeight() * 3));
}
