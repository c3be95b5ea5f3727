// The action bar: its row of buttons for a group's mask, the selected-only view, and the copy, move, add,
// delete and close actions on the selected tiles, each stored in the library at once.
#include "GalleryTestSupport.h"
#include "tests/manager/gallery/GalleryAppSupport.h"
#include "manager/gallery/qzBrowserControlBtOption.h"
#include "manager/gallery/model/qzINavMenu.h"
#include "manager/gallery/model/qzIPageItemView.h"
#include "manager/gallery/model/qzIPageView.h"
#include "manager/gallery/qzNavMenuItem.h"
#include "manager/gallery/model/qzPageItemMatchAnyStr.h"
#include "manager/gallery/model/qzPageItemMatchSelected.h"
#include "manager/data/qzWidgetClosedEvent.h"
#include "share/qzIView.h"
#include "share/qzObjectIns.h"
#include "share/qzShareConstants.h"
#include "tests/manager/gallery/model/FakeGroup.h"
#include "toolkit/ToBeImplementedException.h"
#include "toolkit/qzException.h"
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <algorithm>

using namespace gallerytest;

namespace {

// A group row whose tile bookkeeping is kept as simple as the bar needs.
class SimpleRow : public qzNavMenuItem
{
public:
    using qzNavMenuItem::qzNavMenuItem;
    // Every view handed out gets a reference that the caller must release. With selected false it
    // returns the unticked tiles instead.
    void collectViews(std::vector<qzIView*>& out, bool selected, bool) override
    {
        for (qzIPageItemView* tile : m_tiles)
            if (tile->isSelected() == selected) {
                tile->getView()->AddRef();
                out.push_back(tile->getView());
            }
    }
    // Unlike collectViews this adds no references, so the pointers are only borrowed and must not
    // be released.
    void collectAllViews(std::vector<qzIView*>& out) override
    {
        for (qzIPageItemView* tile : m_tiles)
            out.push_back(tile->getView());
    }
    // Looks for each view on the pages in turn and stops at the first page that has it. Views
    // found nowhere are skipped, and the result is true even then.
    bool removeViews(std::vector<qzIView*>& views) override
    {
        for (qzIView* view : views)
            for (qzIPageView* page : m_pages) {
                int index = -2;
                if (qzIPageItemView* tile = page->findView(view, &index)) {
                    page->removeViewAt(index, true);
                    // The tile leaves the page and the list before it is destroyed, so neither is
                    // left with a pointer to a dead tile.
                    m_tiles.erase(std::find(m_tiles.begin(), m_tiles.end(), tile));
                    tile->destroyItem();
                    break;
                }
            }
        return true;
    }
    void beginUpdate() override { ++updates; }
    // Updates may be nested: after two begins the first end returns false and the second true.
    bool endUpdate(bool) override { return --updates == 0; }
    int updates = 0;
};

// A menu with one row or none, the row always being the active one. Calls that would change the
// list do nothing, so tests set the row directly.
class OneRowMenu : public qzINavMenu
{
public:
    qzINavMenuItem* row = nullptr;
    void setCleanupLevel(int) override {}
    int insertItem(qzINavMenuItem*, int, bool) override { return 0; }
    qzINavMenuItem* removeItem(int, bool) override { return nullptr; }
    bool takeItems(std::vector<qzINavMenuItem*>&) override { return false; }
    qzINavMenuItem* itemAt(int index) override { return index == 0 ? row : nullptr; }
    int count() override { return row ? 1 : 0; }
    qzITransObject* getListTransObject() override { return nullptr; }
    wxWindow* getListWindow() override { return nullptr; }
    // With no row the active index is -2, whereas indexOf gives -1 for an item it does not know.
    int getActiveIndex() override { return row ? 0 : -2; }
    void activateItem(int, bool) override {}
    bool moveItem(qzINavMenuItem*, qzINavMenuItem*) override { return false; }
    int indexOf(qzINavMenuItem* item) override { return item == row ? 0 : -1; }
};

// The bar with the main window's parts it acts on.
class TestBar : public qzBrowserControlBtOption
{
public:
    // The position passed on here, (584, 400), is the anchor that the buttons line up against; the
    // row test repeats it.
    TestBar(qzTransCommonObject* object, wxWindow* parent, qzINavMenu* menu, qzIManagerBrowser* browser)
        : qzBrowserControlBtOption(object, parent, wxPoint(584, 400), wxSize(200, 20)), m_menu(menu),
          m_browser(browser)
    {
    }
    std::vector<bool> searchShown;
    std::vector<int> windowsOpened;

protected:
    qzINavMenu* getNavMenu() override { return m_menu; }
    qzIManagerBrowser* getBrowser() override { return m_browser; }
    void showSearchControls(bool show) override { searchShown.push_back(show); }
    // Only notes the number of selected tiles instead of opening the popup. The test then plays
    // the popup's part and calls onGroupsSelected on the bar itself.
    void openGroupWindow(int selectedCount) override { windowsOpened.push_back(selectedCount); }

private:
    qzINavMenu* m_menu;
    qzIManagerBrowser* m_browser;
};

// Builds a bar on a real frame with a fake menu and browser. The bar keeps pointers to both, so it
// is declared after them and destroyed before them.
class ActionBar : public ::testing::Test
{
protected:
    ActionBar() : top(wxSize(620, 420)), bar(top.frame, top.frame, &menu, &browser) {}
    void SetUp() override { wxTheApp->Bind(qzEVT_WIDGET_CLOSED, &ActionBar::onClosed, this); }
    void TearDown() override
    {
        // Close events still in the queue are delivered before the handler is unbound, because
        // onClosed releases the view that each of them carries.
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Unbind(qzEVT_WIDGET_CLOSED, &ActionBar::onClosed, this);
    }
    void onClosed(wxCommandEvent& event)
    {
        static_cast<qzIView*>(event.GetClientData())->Release();
        ++closedEvents;
    }
    // The active row shows the group: its first page in the browser.
    void show(qzIGroup* group)
    {
        // Opening a group follows a fixed order: the row gets its group, is toggled on to put its
        // page into the browser, becomes the menu's active row, and only then does the bar show
        // the buttons of the group's mask.
        auto* row = new SimpleRow(top.frame, true, top.frame, wxID_ANY, wxNullBitmap, wxPoint(0, 440),
                                  wxSize(150, 22));
        // The row gets a reference of its own, apart from the one the caller holds.
        group->AddRef();
        row->setGroup(group);
        row->onToggledOn(&browser);
        menu.row = row;
        bar.showButtons(group->getOperationMask());
    }
    // Ticks the tiles of these widgets.
    void select(const std::vector<std::string>& names)
    {
        // Sets every tile of the row, so tiles whose widgets are not named lose their tick.
        for (int i = 0; i < menu.row->viewCount(); ++i) {
            qzIPageItemView* tile = menu.row->viewAt(i);
            const std::string name = tile->getView()->getWidget()->getName().str();
            tile->setSelected(std::find(names.begin(), names.end(), name) != names.end());
        }
    }
    // Returns a borrowed pointer that the widgets list keeps alive, or null for a name not created
    // yet.
    qzWidget* member(const std::string& name)
    {
        for (auto& w : widgets)
            if (w->getName().str() == name)
                return w.get();
        return nullptr;
    }
    // A group of new widgets with these names.
    AutoCleanComInterface<qzIGroup> groupOf(const std::string& group, const std::vector<std::string>& names)
    {
        std::vector<qzWidget*> members;
        for (const std::string& name : names) {
            // A name used before gives the same widget again, so two groups can share one. The
            // copy and move cases depend on this.
            if (!member(name))
                widgets.push_back(makeWidget(name));
            members.push_back(member(name));
        }
        return makeGroup(group, members);
    }

    TopWindow top;
    OneRowMenu menu;
    RecordingBrowser browser{top.panel};
    TestBar bar;
    std::vector<AutoCleanComInterface<qzEmbedWidget>> widgets;
    int closedEvents = 0;
};

// The order of the buttons is fixed and does not follow the order in which the mask names them.
// Hidden buttons leave no gap: the rest close up towards the anchor.
TEST_F(ActionBar, TheRowShowsExactlyTheMaskAndEndsAtTheAnchor)
{
    struct Case { int mask; std::vector<int> row; };
    const std::vector<Case> cases = {
        {EBB_SELECT_ALL | EBB_DESELECT_ALL | EBB_DELETE | EBB_SHOW_SELECTED,
         {EBB_SELECT_ALL, EBB_DESELECT_ALL, EBB_DELETE, EBB_SHOW_SELECTED}},
        {EBB_SHOW_SELECTED, {EBB_SHOW_SELECTED}},
        {EBB_VIEW_ALL | EBB_UPDATE | EBB_SELECT_ALL, {EBB_SELECT_ALL, EBB_UPDATE, EBB_VIEW_ALL}},
        {0, {}},
        {0xFFF, {EBB_SELECT_ALL, EBB_DESELECT_ALL, EBB_ADD_TO_FAV, EBB_DELETE, EBB_DELETE_ALL, EBB_CLOSE_ALL,
                 EBB_COPY, EBB_MOVE, EBB_CLOSE, EBB_UPDATE, EBB_VIEW_ALL, EBB_SHOW_SELECTED}},
    };
    const wxPoint anchor(584, 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        bar.showButtons(c.mask);
        // A button's id is its own bit in the mask, so doubling the value visits one button after
        // another.
        for (int bit = 1; bit <= EBB_VIEW_ALL; bit <<= 1) {
            const bool inRow = std::find(c.row.begin(), c.row.end(), bit) != c.row.end();
            EXPECT_EQ(inRow, bar.getButton(bit)->IsShown()) << bit;
        }
        // Button 0 has no bit of its own. It takes the place of the show-selected button while
        // that view is on, so no mask may bring it up.
        EXPECT_FALSE(bar.getButton(0)->IsShown());
        ASSERT_EQ(static_cast<int>(c.row.size()), bar.getLayout().getItemCount());
        // Walks from the last button to the left. GetRight is the last pixel inside a rectangle,
        // so the last button must end at 584. If it began at 565, the next would have to end at
        // 563, one free pixel between them.
        int right = anchor.x + 1;
        for (auto it = c.row.rbegin(); it != c.row.rend(); ++it) {
            const wxRect rect = bar.getButton(*it)->GetRect();
            EXPECT_EQ(right - 1, rect.GetRight()) << *it;
            EXPECT_EQ(anchor.y, rect.y) << *it;
            right = rect.x - 1;
        }
    }
}

// The bar may end the filter it set itself, but not a search filter set by someone else.
TEST_F(ActionBar, ShowSelectedFiltersUntilShowAllOrTheNextGroupButLeavesASearchAlone)
{
    bar.showButtons(EBB_SHOW_SELECTED);
    // Drops what showButtons recorded, so the check below sees only what the click causes.
    bar.searchShown.clear();
    bar.click(EBB_SHOW_SELECTED);
    EXPECT_TRUE(dynamic_cast<qzPageItemMatchSelected*>(browser.match));
    EXPECT_EQ(std::vector<bool>({false}), bar.searchShown);
    EXPECT_TRUE(bar.getButton(0)->IsShown());
    EXPECT_FALSE(bar.getButton(EBB_SHOW_SELECTED)->IsShown());
    EXPECT_EQ(bar.getButton(EBB_SHOW_SELECTED)->GetRect(), bar.getButton(0)->GetRect());

    bar.click(0);
    EXPECT_FALSE(browser.hasMatch());
    EXPECT_TRUE(bar.getButton(EBB_SHOW_SELECTED)->IsShown());

    bar.click(EBB_SHOW_SELECTED);
    // Showing another group's buttons while the selected-only view is on must drop the filter and
    // bring the search controls back.
    bar.showButtons(EBB_SELECT_ALL);
    EXPECT_FALSE(browser.hasMatch());
    EXPECT_EQ(true, bar.searchShown.back());

    // A search in force is not the bar's to end, whatever the next group's buttons are.
    browser.applyMatch(new qzPageItemMatchAnyStr(wxT("abc")));
    // Counting the calls is stricter than asking for the match alone: the bar must not even try to
    // clear it, whether or not the new mask has the show-selected button.
    browser.clearMatchCalls = 0;
    bar.showButtons(EBB_SELECT_ALL);
    bar.showButtons(EBB_SELECT_ALL | EBB_SHOW_SELECTED);
    EXPECT_TRUE(browser.hasMatch());
    EXPECT_EQ(0, browser.clearMatchCalls);
}

// The actions work on the browser's current page, not on the whole group, so tiles on other pages
// keep their state.
TEST_F(ActionBar, SelectAllAndDeselectAllTouchOnlyThePageShown)
{
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("page-tile" + std::to_string(i));
    auto group = groupOf("bar-pages", names);
    show(group);
    // The second page is used below, so a layout that fits all 40 tiles on one page has to stop
    // the test here.
    ASSERT_GE(menu.row->pageCount(), 2);
    qzIPageView* first = menu.row->pageAt(0);
    qzIPageView* second = menu.row->pageAt(1);
    bar.click(EBB_SELECT_ALL);
    EXPECT_TRUE(first->isAllSelected());
    EXPECT_FALSE(second->viewAt(0)->isSelected());
    // The page is turned by hand. Selecting on page 1 and deselecting on page 0 must leave exactly
    // the second page ticked.
    browser.currentPage = 1;
    bar.click(EBB_SELECT_ALL);
    browser.currentPage = 0;
    bar.click(EBB_DESELECT_ALL);
    EXPECT_FALSE(first->viewAt(0)->isSelected());
    EXPECT_TRUE(second->isAllSelected());
}

// After each answer the members are read back from the library, so a change made only to the tiles
// would not pass.
TEST_F(ActionBar, GroupChangesFromTheSelectedTilesAreStoredAtOnce)
{
    struct Case
    {
        const char* what;
        int button;
        std::vector<std::string> selected;
        std::vector<int> targets;  // indexes: 0 the group shown, 1 and 2 the others
        std::vector<std::vector<std::string>> after;  // of the three groups
    };
    // A widget that is already a member goes to the end and is not added twice. Copying w1 and w2
    // into a group holding w2 gives w1, w2, and adding w1 to its own group gives w2, w3, w1. A
    // move takes the widgets out of the group shown, but not when no target was ticked.
    const std::vector<Case> cases = {
        {"copy into a group holding one of them", EBB_COPY, {"w1", "w2"}, {1},
         {{"w1", "w2", "w3"}, {"w1", "w2"}, {}}},
        {"move into two groups", EBB_MOVE, {"w1", "w3"}, {1, 2}, {{"w2"}, {"w2", "w1", "w3"}, {"w1", "w3"}}},
        {"add to the group shown", EBB_ADD_TO_FAV, {"w1"}, {0}, {{"w2", "w3", "w1"}, {"w2"}, {}}},
        {"confirm with nothing ticked", EBB_MOVE, {"w1"}, {}, {{"w1", "w2", "w3"}, {"w2"}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The position in the table becomes part of the group names, so that the groups of one
        // case cannot be taken for those of another.
        const std::string tag = std::to_string(&c - cases.data());
        std::vector<AutoCleanComInterface<qzIGroup>> groups;
        groups.push_back(groupOf("bar-shown" + tag, {"w1", "w2", "w3"}));
        groups.push_back(groupOf("bar-other" + tag, {"w2"}));
        groups.push_back(groupOf("bar-third" + tag, {}));
        show(groups[0]);
        select(c.selected);

        bar.click(c.button);
        // The main window stays disabled from the click until the answer arrives, so the selection
        // cannot be changed in between.
        EXPECT_FALSE(top.frame->IsEnabled());
        ASSERT_EQ(std::vector<int>({static_cast<int>(c.selected.size())}), bar.windowsOpened);
        bar.windowsOpened.clear();
        std::vector<qzIGroup*> excluded;
        bar.getExcludedGroups(excluded);
        // Copy and move leave one group out of the offer. Adding excludes none, which lets the
        // third case choose the group shown as its own target.
        EXPECT_EQ(c.button == EBB_ADD_TO_FAV ? 0u : 1u, excluded.size());

        std::vector<qzIGroup*> ticked;
        for (int index : c.targets)
            ticked.push_back(groups[index].get());
        bar.onGroupsSelected(ticked);
        EXPECT_TRUE(top.frame->IsEnabled());
        EXPECT_EQ(ESGM_NONE, bar.getMode());
        for (size_t g = 0; g < groups.size(); ++g)
            EXPECT_EQ(c.after[g], storedMembers(groups[g].get())) << "group " << g;
        // The row and the browser's page list are cleared while the groups still exist; the groups
        // are released at the end of the round.
        menu.row->destroyItem();
        menu.row = nullptr;
        browser.pages.clear();
    }
}

// A group that fails while a widget goes in, as a library error would.
class FailingGroup : public FakeGroup
{
public:
    FailingGroup() : FakeGroup(-7, "failing") {}
    // Fails at the first widget. Placed after a real group in the list, it makes the change break
    // off when part of it has already been stored.
    qzIView* addWidget(qzWidget*) override { throw qzException(L"the group failed", L"test", 1); }
};

// Reads the reference count without changing it: Release returns what is left after taking back
// the reference just added.
long referencesOf(qzIView* view)
{
    view->AddRef();
    return view->Release();
}

// A failure halfway must leave neither a locked window, a pending mode, leaked references nor half
// of the move in the library.
TEST_F(ActionBar, AChangeThatThrowsIsRolledBackAndStillEndsTheTask)
{
    auto shownGroup = groupOf("bar-throw-shown", {"t1", "t2"});
    auto target = groupOf("bar-throw-target", {});
    show(shownGroup);
    select({"t1", "t2"});
    qzIView* selected = menu.row->viewAt(0)->getView();
    // Taken before the click, so that references the bar collects for the move are noticed if the
    // exception keeps them from being released.
    const long referencesBefore = referencesOf(selected);
    FailingGroup failing;

    bar.click(EBB_MOVE);
    ASSERT_FALSE(top.frame->IsEnabled());
    // The order matters: the real group receives its widgets first, so there is something to roll
    // back when the second one throws.
    EXPECT_THROW(bar.onGroupsSelected({target.get(), &failing}), qzException);
    EXPECT_TRUE(top.frame->IsEnabled());
    EXPECT_EQ(ESGM_NONE, bar.getMode());
    EXPECT_EQ(referencesBefore, referencesOf(selected));
    // The widgets that went into the first group before the failure went out again with the transaction.
    EXPECT_TRUE(storedMembers(target).empty());
    EXPECT_EQ(std::vector<std::string>({"t1", "t2"}), storedMembers(shownGroup));
}

TEST_F(ActionBar, DeleteRemovesTheSelectedAndDeleteAllOnlyAfterYes)
{
    auto group = groupOf("bar-delete", {"d1", "d2", "d3"});
    show(group);
    select({"d2"});
    // Deleting the selection asks nothing. The stored members and the tiles are checked
    // separately, since both have to follow.
    bar.click(EBB_DELETE);
    EXPECT_EQ(std::vector<std::string>({"d1", "d3"}), storedMembers(group));
    EXPECT_EQ(2, menu.row->viewCount());

    // The macro answers the message box in place of a user, and the test fails if no such box
    // appears. After "No" the group must be unchanged.
    wxTEST_DIALOG(bar.click(EBB_DELETE_ALL), wxExpectModal<wxMessageDialog>(wxID_NO));
    EXPECT_EQ(std::vector<std::string>({"d1", "d3"}), storedMembers(group));
    wxTEST_DIALOG(bar.click(EBB_DELETE_ALL), wxExpectModal<wxMessageDialog>(wxID_YES));
    EXPECT_TRUE(storedMembers(group).empty());
    EXPECT_EQ(0, menu.row->viewCount());
}

TEST_F(ActionBar, CloseTakesTheSelectedInstancesOffTheDesktopAndCloseAllTheRest)
{
    DesktopSide placer;
    // The callbacks are a local object needed only while the widgets are shown, so the library is
    // told to forget them right after the loop.
    library().setShowWidgetCallbacks(&placer);
    for (const char* name : {"c1", "c2", "c3"}) {
        widgets.push_back(makeWidget(name));
        ASSERT_TRUE(widgets.back()->show(nullptr, false));
    }
    library().setShowWidgetCallbacks(nullptr);
    AutoCleanComInterface<qzIGroup> desktop(library().getSystemWidgetGroup(ESWGT_DESKTOP));
    // The desktop group is refreshed after the three widgets were shown, so that the row is built
    // with their instances.
    desktop->refresh();
    show(desktop);
    // A missing view, a missing instance and a hidden one all count as not shown, so the check
    // holds however the close is carried out.
    auto shown = [&](const char* name) {
        AutoCleanComInterface<qzIView> view(desktop->findView(member(name)));
        return view && view->getObjectIns() && view->getObjectIns()->isShown();
    };
    select({"c2"});
    bar.click(EBB_CLOSE);
    // The close is announced through a queued event, so the queue has to run before the count is
    // checked.
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(shown("c1"));
    EXPECT_FALSE(shown("c2"));
    EXPECT_TRUE(shown("c3"));
    // No desktop program is attached: the gallery removes the tile itself.
    EXPECT_EQ(1, closedEvents);

    // Nothing is ticked for this step: c1 and c3 must go even though they were never selected.
    bar.click(EBB_CLOSE_ALL);
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(shown("c1"));
    EXPECT_FALSE(shown("c3"));
}

TEST_F(ActionBar, OnlyTheEndOfAGroupTakesWidgets)
{
    auto group = groupOf("bar-position", {"p1"});
    auto extra = makeWidget("p2");
    std::vector<qzWidget*> list = {extra.get()};
    // A position other than -1 is refused with an exception, and the check that follows makes sure
    // that nothing was stored before it was thrown.
    EXPECT_THROW(addWidgetsToGroup(group, list, 0, true), ToBeImplementedException);
    EXPECT_EQ(std::vector<std::string>({"p1"}), storedMembers(group));
    addWidgetsToGroup(group, list, -1, true);
    EXPECT_EQ(std::vector<std::string>({"p1", "p2"}), storedMembers(group));
}

}  // namespace
