// The manager's main window in-process, opened by the show-manager command, with small stand-ins for the group
// rows, pages, tiles, menu toolbar and action bar: the menu's build, activation and toolbar row, the clean-up,
// the view fan-out, the search box, the touch pad and page buttons, and the pager's clicks.
#include "tests/manager/gallery/GalleryFakes.h"
#include "manager/app/MyApp.h"
#include "manager/gallery/model/NavMenuCleanupChoice.h"
#include "manager/gallery/qzBrowserPageControl.h"
#include "manager/gallery/qzBrowserPageControlItem.h"
#include "manager/gallery/qzGalleryParts.h"
#include "manager/gallery/qzMWCategorySelectionList.h"
#include "manager/gallery/qzManagerBtOptionGrp.h"
#include "manager/gallery/qzManagerCaption.h"
#include "manager/gallery/qzManagerWidgetBrowser.h"
#include "manager/gallery/qzManagerWindow.h"
#include "share/qzCmdMsg.h"
#include "share/qzIView.h"
#include "tests/manager/gallery/GalleryAppSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"
#include "toolkit/qzBitmapButton.h"
#include "toolkit/qzBitmapLabelButton.h"
#include "toolkit/qzStaticText.h"
#include "toolkit/qzTextCtrl.h"
#include "toolkit/qzTransPanel.h"
#include <gtest/gtest.h>
#include <wx/dnd.h>
#include <wx/init.h>
#include <map>
#include <memory>
#include <typeinfo>

using namespace galleryfake;

namespace {

// The library opens as the desktop program's, with three user groups beside the system groups.
void addThreeGroups(qzLibrary& library)
{
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        AutoCleanComInterface<qzIGroup> group(library.createNewWidgetGroup());
        group->setName(name);
        group->save(true);
    }
}
::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new gallerytest::GalleryAppEnvironment(ELR_DESKTOP, addThreeGroups));

void pump()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        qztest::pumpMessages();
    }
}

class CountingDropTarget : public wxDropTarget
{
public:
    wxDragResult OnData(wxCoord, wxCoord, wxDragResult result) override { return result; }
};

// A view of a group, or of none.
class FakeView : public qzIView
{
public:
    explicit FakeView(qzIGroup* group) : m_group(group) {}
    long AddRef() override { return ++count; }
    long Release() override { return --count; }
    qzWidget* getWidget() override { return nullptr; }
    qzObjectIns* getObjectIns() override { return nullptr; }
    qzIGroup* getGroup() override { return m_group; }
    long long getPosition() override { return 0; }
    void setPosition(long long) override {}
    bool save(bool) override { return true; }
    bool isSameView(qzIView* other) override { return other == this; }
    bool isSelected() override { return false; }
    void setSelected(bool) override {}
    bool isValid() override { return true; }
    bool remove() override { return true; }
    long count = 1;

private:
    qzIGroup* m_group;
};

class GalleryWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qzGalleryParts& parts = qzGalleryParts::current();
        saved = parts;
        parts.newGroupRow = [this](qzINavMenu& menu, qzIGroup* group, EnumGroupRowKind kind) {
            Row* row = new Row(menu.getListTransObject(), menu.getListWindow(), group);
            kinds[row] = kind;
            return row;
        };
        parts.newGroupDropTarget = [this](qzINavMenu*, qzINavMenuItem* item) {
            dropTargets.push_back(item);
            return new CountingDropTarget();
        };
        parts.newMenuToolbar = [this](qzMWCategorySelectionList& menu) {
            toolbar = new Toolbar(menu.getListTransObject(), menu.getListWindow());
            toolbar->Hide();
            return toolbar;
        };
        parts.setToolbarItem = [](qzILayoutListItem* bar, qzINavMenuItem* item, int row) {
            static_cast<Toolbar*>(bar)->item = item;
            static_cast<Toolbar*>(bar)->row = row;
        };
        parts.newActionBar = [this](qzManagerWindow&, const wxPoint&, const wxSize&) {
            actionBar = new ActionBar();
            return actionBar;
        };
        parts.newNameMatch = [this](const wxString& text) {
            ++matchesMade;
            return new NameMatch(text);
        };
        try {
            wxGetApp().process(gallerytest::showManagerCommand());
        } catch (const std::exception& e) {
            FAIL() << "process: " << typeid(e).name() << " " << e.what();
        }
        window = wxGetApp().getManagerWindow();
        ASSERT_TRUE(window);
        try {
            pump();
        } catch (const std::exception& e) {
            FAIL() << "pump: " << typeid(e).name() << " " << e.what();
        }
        menu = dynamic_cast<qzMWCategorySelectionList*>(window->getNavMenu());
        browser = dynamic_cast<qzManagerWidgetBrowser*>(window->getBrowser());
        ASSERT_TRUE(menu && browser);
    }
    void TearDown() override
    {
        gallerytest::destroyManagerWindow();
        pump();
        wxTheApp->ProcessIdle();
        qzGalleryParts::current() = saved;
    }
    Row* rowAt(int index) { return dynamic_cast<Row*>(menu->itemAt(index)); }
    std::vector<qzIGroup*> libraryGroups()
    {
        std::vector<qzIGroup*> groups;
        wxGetApp().getLibrary().getAllWidgetGrps(groups, true);
        for (qzIGroup* group : groups)
            group->Release();  // the library keeps them
        return groups;
    }
    qzIGroup* systemGroup(EnumSystemWidgetGroupType type)
    {
        AutoCleanComInterface<qzIGroup> group(wxGetApp().getLibrary().getSystemWidgetGroup(type));
        return group.get();
    }
    qzIGroup* userGroup(int index)
    {
        int seen = 0;
        for (qzIGroup* group : libraryGroups())
            if (group->isUserGroup() && seen++ == index)
                return group;
        return nullptr;
    }
    // The menu emptied and filled with rows of these groups, in order.
    std::vector<Row*> rebuildMenu(const std::vector<qzIGroup*>& groups)
    {
        std::vector<qzINavMenuItem*> old;
        menu->takeItems(old);
        for (qzINavMenuItem* item : old)
            item->destroyItem();
        std::vector<Row*> rows;
        for (qzIGroup* group : groups) {
            group->AddRef();
            Row* row = new Row(menu->getListTransObject(), menu->getListWindow(), group);
            menu->insertItem(row, -1, false);
            rows.push_back(row);
        }
        return rows;
    }
    std::string rowNames()
    {
        std::string names;
        for (int i = 0; i < menu->count(); ++i) {
            if (!names.empty())
                names += ' ';
            qzINavMenuItem* item = menu->itemAt(i);
            names += item ? (item->getGroup()->isUserGroup() ? item->getGroup()->getName().str() : std::string("S"))
                          : std::string("T");
        }
        return names;
    }
    wxTextCtrl* searchText() { return window->getSearchBox()->getTextCtrl(); }
    void typeAndEnter(const wxString& text)
    {
        searchText()->ChangeValue(text);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, searchText()->GetId());
        enter.SetEventObject(searchText());
        searchText()->GetEventHandler()->ProcessEvent(enter);
    }
    void mouse(wxWindow* target, wxEventType type, const wxPoint& at = wxPoint(300, 20))
    {
        wxMouseEvent event(type);
        event.SetEventObject(target);
        event.SetPosition(at);
        event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION;
        target->GetEventHandler()->ProcessEvent(event);
    }
    // The active row with pages holding tiles of these names, three to a page.
    Row* activeRowWith(const std::vector<wxString>& names)
    {
        Row* row = rowAt(menu->getActiveIndex());
        qzIManagerBrowser* b = window->getBrowser();
        _qzPageSet pages;
        b->takePages(pages);
        row->pages.clear();
        for (size_t i = 0; i < names.size(); ++i) {
            if (i % 3 == 0)
                row->pages.push_back(new Page(b->getTransObject(), b->getWindow()));
            row->pages.back()->add(names[i]);
        }
        row->onToggledOn(b);
        return row;
    }

    qzGalleryParts saved;
    std::map<qzINavMenuItem*, EnumGroupRowKind> kinds;
    std::vector<qzINavMenuItem*> dropTargets;
    Toolbar* toolbar = nullptr;
    ActionBar* actionBar = nullptr;
    int matchesMade = 0;
    qzManagerWindow* window = nullptr;
    qzMWCategorySelectionList* menu = nullptr;
    qzManagerWidgetBrowser* browser = nullptr;
};

TEST_F(GalleryWindow, TheMenuHoldsARowPerGroupAndTheThirdIsActive)
{
    const std::vector<qzIGroup*> groups = libraryGroups();
    ASSERT_GE(groups.size(), 3u);
    std::vector<qzIGroup*> shown;
    for (int i = 0; i < menu->count(); ++i)
        if (qzINavMenuItem* item = menu->itemAt(i))
            shown.push_back(item->getGroup());
    EXPECT_EQ(groups, shown);
    for (int i = 0; i < menu->count(); ++i) {
        qzINavMenuItem* item = menu->itemAt(i);
        if (!item)
            continue;
        qzIGroup* group = item->getGroup();
        const EnumGroupRowKind expected = group == systemGroup(ESWGT_RECOMMENDED) ? EGRK_RECOMMEND
                                          : group == systemGroup(ESWGT_TAGS)      ? EGRK_SEARCH
                                                                                  : EGRK_PLAIN;
        EXPECT_EQ(expected, kinds[item]) << group->getName().str();
        const bool takesDrops = std::find(dropTargets.begin(), dropTargets.end(), item) != dropTargets.end();
        EXPECT_EQ(expected == EGRK_PLAIN && group->getDatabaseID() > 0, takesDrops) << group->getName().str();
    }
    ASSERT_EQ(2, menu->getActiveIndex());
    qzIGroup* third = menu->itemAt(2)->getGroup();
    EXPECT_EQ(qzManagerBtOptionGrp::SectionName + wxT(" > ") + wxString::FromUTF8(third->getName().str().c_str()),
              window->getCaption()->getLabel()->GetLabel());
    ASSERT_TRUE(actionBar);
    EXPECT_EQ(std::vector<int>{third->getOperationMask()}, actionBar->masks);
    EXPECT_EQ(std::vector<std::string>{"on"}, rowAt(2)->calls);
    EXPECT_EQ(1, browser->displayedPageCount());
    qzBitmapToggleButton* option =
        dynamic_cast<qzBitmapToggleButton*>(wxWindow::FindWindowById(qzManagerBtOptionGrp::ButtonId, window));
    ASSERT_TRUE(option);
    EXPECT_TRUE(option->isToggled()) << "the option shows its pressed tab";
    EXPECT_TRUE(option->GetBitmapPressed().IsOk());
}

TEST_F(GalleryWindow, TheToolbarFollowsTheActiveRowToTheNextRunOfUserGroups)
{
    std::vector<Row*> rows = rebuildMenu({systemGroup(ESWGT_FAVORITES), userGroup(0), userGroup(1),
                                          systemGroup(ESWGT_RECOMMENDED), userGroup(2)});
    struct Step
    {
        Row* activated;
        const char* menu;
    };
    const Step steps[] = {
        {rows[1], "S Alpha T Beta S Gamma"},
        {rows[0], "S T Alpha Beta S Gamma"},
        {rows[3], "S Alpha Beta S T Gamma"},
        {rows[4], "S Alpha Beta S Gamma T"},
        {rows[4], "S Alpha Beta S Gamma T"},
        {rows[2], "S Alpha Beta S T Gamma"},
    };
    for (const Step& step : steps) {
        menu->activateItem(menu->indexOf(step.activated), true);
        EXPECT_EQ(step.menu, rowNames());
        ASSERT_TRUE(toolbar);
        EXPECT_EQ(toolbar, menu->getItem(menu->getToolbarRow()));
        EXPECT_EQ(menu->getToolbarRow(), toolbar->row);
        EXPECT_EQ(step.activated, toolbar->item);
        EXPECT_EQ(step.activated, menu->getActiveItem());
    }
    // The same row twice: its pages went out and came back.
    EXPECT_EQ((std::vector<std::string>{"on", "off", "on", "off"}), rows[4]->calls);
}

TEST_F(GalleryWindow, InsertionsAndRemovalsKeepTheToolbarRow)
{
    std::vector<Row*> rows = rebuildMenu({userGroup(0), userGroup(1), userGroup(2)});
    menu->activateItem(1, true);
    ASSERT_EQ("Alpha Beta T Gamma", rowNames());
    userGroup(0)->AddRef();
    Row* extra = new Row(menu->getListTransObject(), menu->getListWindow(), userGroup(0));
    EXPECT_EQ(3, menu->insertItem(extra, 2, false)) << "a row at the toolbar's place goes after it";
    EXPECT_EQ(2, menu->getToolbarRow());
    qzINavMenuItem* taken = menu->removeItem(3, false);
    EXPECT_EQ(extra, taken);
    extra->destroyItem();
    EXPECT_EQ(nullptr, menu->removeItem(2, false)) << "the toolbar row is refused";
    EXPECT_EQ(rows[0], menu->removeItem(0, false));
    rows[0]->destroyItem();
    EXPECT_EQ("Beta T Gamma", rowNames());
    EXPECT_EQ(1, menu->getToolbarRow());
    EXPECT_EQ(1, toolbar->row);
}

TEST_F(GalleryWindow, RemovingTheActiveRowHandsTheBrowserToANeighbourFirst)
{
    std::vector<Row*> rows = rebuildMenu({userGroup(0), userGroup(1)});
    menu->activateItem(0, true);
    ASSERT_EQ("Alpha T Beta", rowNames());
    Page* alphaPage = rows[0]->pages.front();
    EXPECT_EQ(rows[0], menu->removeItem(0, false));
    EXPECT_EQ(rows[1], menu->getActiveItem());
    EXPECT_EQ(0, menu->getActiveIndex());
    EXPECT_EQ("off", rows[0]->calls.back());
    EXPECT_NE(alphaPage, browser->listPageAt(0));
    rows[0]->destroyItem();

    // The last group row: nothing is active afterwards and the browser holds no page of it.
    EXPECT_EQ(rows[1], menu->removeItem(menu->indexOf(rows[1]), false));
    EXPECT_EQ(nullptr, menu->getActiveItem());
    EXPECT_EQ(-2, menu->getActiveIndex());
    EXPECT_EQ(0, browser->displayedPageCount());
    rows[1]->destroyItem();
}

TEST_F(GalleryWindow, MovingARowToAMissingNeighbourKeepsItInTheMenu)
{
    std::vector<Row*> rows = rebuildMenu({userGroup(0), userGroup(1), userGroup(2)});
    menu->activateItem(0, true);
    Row stranger(menu->getListTransObject(), menu->getListWindow(), nullptr);
    EXPECT_FALSE(menu->moveItem(rows[0], &stranger));
    EXPECT_EQ(0, menu->indexOf(rows[0]));
    EXPECT_TRUE(menu->moveItem(rows[0], rows[2]));
    EXPECT_EQ("Beta Gamma Alpha T", rowNames());
    EXPECT_EQ(rows[0], menu->getActiveItem());
}

TEST_F(GalleryWindow, TheCleanUpReleasesTheLeastRecentlyActivatedRowsAboveTheLimit)
{
    std::vector<Row*> rows = rebuildMenu({userGroup(0), userGroup(1), userGroup(2), systemGroup(ESWGT_FAVORITES)});
    const unsigned long now = GetTickCount();
    for (int i = 0; i < 3; ++i) {
        rows[i]->pagesHeld = 20;
        rows[i]->lastActive = now - 3000 + 1000 * i;
    }
    rows[3]->pagesHeld = 5;
    menu->activateItem(3, true);
    EXPECT_EQ(std::vector<std::string>{"release"}, rows[0]->calls);
    EXPECT_TRUE(rows[1]->calls.empty());
    EXPECT_TRUE(rows[2]->calls.empty());
}

TEST(GalleryCleanUp, AgesCountBackFromNowAcrossTheTickWrap)
{
    const unsigned long now = 500;
    // The first row was activated just before the tick count wrapped: it is the oldest.
    const std::vector<NavMenuRowPages> rows = {
        {20, false, 300}, {20, false, 0xFFFFFF00ul}, {20, false, 100}, {5, true, 0}};
    EXPECT_EQ(std::vector<int>{1}, chooseRowsToRelease(rows, 50, now));
    EXPECT_EQ((std::vector<int>{1, 2, 0}), chooseRowsToRelease(rows, 0, now));
    EXPECT_TRUE(chooseRowsToRelease(rows, 65, now).empty());
}

TEST_F(GalleryWindow, ViewsReachTheRowsOfTheirGroupAndChangesReachEveryRow)
{
    std::vector<Row*> rows = rebuildMenu({userGroup(0), userGroup(1)});
    FakeView alpha(userGroup(0));
    alpha.AddRef();
    window->onViewAdded(&alpha);
    alpha.AddRef();
    window->onViewInserted(&alpha, 3);
    EXPECT_EQ((std::vector<std::string>{"add", "insert 3"}), rows[0]->calls);
    EXPECT_TRUE(rows[1]->calls.empty());
    EXPECT_EQ(1, alpha.count) << "every reference handed over came back";

    FakeView nowhere(nullptr);
    window->onViewRemoved(RawPtr<qzIView>(&nowhere));
    window->onWidgetChanged(RawPtr<qzIWidget>(), RawPtr<qzIWidget>());
    for (Row* row : rows)
        EXPECT_EQ((std::vector<std::string>{"remove", "changed"}),
                  std::vector<std::string>(row->calls.end() - 2, row->calls.end()));
    EXPECT_EQ(1, nowhere.count);
}

TEST_F(GalleryWindow, TheSearchBoxRunsEachNewTextOnceAndAnEmptyOneClearsTheMatch)
{
    activeRowWith({wxT("Clock"), wxT("Weather"), wxT("Calendar"), wxT("Clocktower")});
    typeAndEnter(wxT("clock"));
    typeAndEnter(wxT("clock"));
    EXPECT_EQ(1, matchesMade);
    ASSERT_TRUE(browser->hasMatch());
    ASSERT_EQ(1, browser->displayedPageCount());
    Page* results = dynamic_cast<Page*>(browser->listPageAt(0));
    ASSERT_TRUE(results);
    EXPECT_EQ(2, results->viewCount());
    ASSERT_TRUE(window->getClearSearchButton());
    EXPECT_TRUE(window->getClearSearchButton()->IsShown());

    typeAndEnter(wxEmptyString);
    EXPECT_FALSE(browser->hasMatch());
    EXPECT_EQ(2, browser->displayedPageCount()) << "the row's own pages are back";
    EXPECT_FALSE(window->getClearSearchButton()->IsShown());

    // Leaving the box runs the search as Enter does.
    searchText()->ChangeValue(wxT("zzz"));
    wxFocusEvent leave(wxEVT_KILL_FOCUS, searchText()->GetId());
    leave.SetEventObject(searchText());
    searchText()->GetEventHandler()->ProcessEvent(leave);
    EXPECT_EQ(2, matchesMade);
    ASSERT_EQ(1, browser->displayedPageCount());
    EXPECT_EQ(qzManagerWidgetBrowser::NoMatchText, dynamic_cast<Page*>(browser->listPageAt(0))->emptyText);
}

TEST_F(GalleryWindow, ClearingWithoutAMatchKeepsTheRowsPages)
{
    Row* row = activeRowWith({wxT("Clock")});
    window->clearSearch();
    ASSERT_EQ(1, browser->displayedPageCount());
    EXPECT_EQ(row->pages.front(), dynamic_cast<Page*>(browser->listPageAt(0)));
    EXPECT_TRUE(row->pages.front()->IsShown());
}

TEST_F(GalleryWindow, ASearchWhileThePagesMoveWaitsForThemToRest)
{
    activeRowWith({wxT("Clock"), wxT("Weather"), wxT("Calendar"), wxT("Clocktower")});
    browser->pageNext();
    ASSERT_TRUE(browser->isBusy(true));
    typeAndEnter(wxT("clock"));
    EXPECT_FALSE(browser->hasMatch());
    EXPECT_TRUE(browser->getWaitingMatch());
    ASSERT_TRUE(qztest::waitForPumping([&] { return !browser->isBusy(false); }, 10000));
    EXPECT_TRUE(browser->hasMatch());
    EXPECT_EQ(2, dynamic_cast<Page*>(browser->listPageAt(0))->viewCount());
}

TEST_F(GalleryWindow, AMatchInForceFiltersTheNextActivatedRowToo)
{
    std::vector<Row*> rows = rebuildMenu({userGroup(0), userGroup(1)});
    menu->activateItem(0, true);
    activeRowWith({wxT("Clock"), wxT("Weather")});
    typeAndEnter(wxT("clock"));
    ASSERT_TRUE(browser->hasMatch());
    rows[1]->pages.push_back(new Page(browser, browser));
    rows[1]->pages.back()->add(wxT("Alarm clock"));
    rows[1]->pages.back()->add(wxT("News"));
    menu->activateItem(menu->indexOf(rows[1]), true);
    ASSERT_TRUE(browser->hasMatch());
    ASSERT_EQ(1, browser->displayedPageCount());
    Page* results = dynamic_cast<Page*>(browser->listPageAt(0));
    ASSERT_TRUE(results);
    ASSERT_EQ(1, results->viewCount());
    EXPECT_EQ(wxT("Alarm clock"), dynamic_cast<Tile*>(results->viewAt(0))->name);
    window->clearSearch();
    EXPECT_EQ(rows[1]->pages.front(), dynamic_cast<Page*>(browser->listPageAt(0)));
}

TEST_F(GalleryWindow, IdleLoadingTakesTwoThumbnailsAtATimeTheCurrentPageFirst)
{
    activeRowWith({wxT("a"), wxT("b"), wxT("c"), wxT("d"), wxT("e"), wxT("f"), wxT("g")});
    std::vector<Page*> pages;
    for (int i = 0; i < browser->displayedPageCount(); ++i) {
        pages.push_back(dynamic_cast<Page*>(browser->listPageAt(i)));
        for (qzIPageItemView* tile : pages.back()->tiles)
            dynamic_cast<Tile*>(tile)->pending = true;
    }
    ASSERT_EQ(3u, pages.size());
    browser->gotoPage(1, true, true);
    EXPECT_TRUE(browser->loadPendingThumbnails());
    EXPECT_EQ((std::vector<int>{0, 2, 0}), (std::vector<int>{pages[0]->loads, pages[1]->loads, pages[2]->loads}));
    EXPECT_TRUE(browser->loadPendingThumbnails());
    EXPECT_EQ((std::vector<int>{1, 3, 0}), (std::vector<int>{pages[0]->loads, pages[1]->loads, pages[2]->loads}));
    int calls = 2;
    while (browser->loadPendingThumbnails() && calls < 20)
        ++calls;
    EXPECT_EQ(7, pages[0]->loads + pages[1]->loads + pages[2]->loads);
    EXPECT_FALSE(browser->loadPendingThumbnails()) << "nothing left: no more idle events asked for";
    EXPECT_LT(calls, 20);
}

TEST_F(GalleryWindow, ALostCaptureEndsThePadDrag)
{
    activeRowWith({wxT("a"), wxT("b"), wxT("c"), wxT("d")});
    qzTransPanel* pad = window->getTouchPad();
    mouse(pad, wxEVT_LEFT_DOWN);
    ASSERT_TRUE(window->isPadDragging());
    EXPECT_TRUE(browser->isBusy(false));
    wxMouseCaptureLostEvent lost(pad->GetId());
    lost.SetEventObject(pad);
    pad->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(window->isPadDragging());
    EXPECT_FALSE(browser->isBusy(false)) << "a browser left pressed would hold back every deferred event";
}

TEST_F(GalleryWindow, AHeldPageButtonTurnsOnRepeatTicksAndItsClickThenTurnsNone)
{
    activeRowWith({wxT("a"), wxT("b"), wxT("c"), wxT("d"), wxT("e"), wxT("f"), wxT("g")});
    mouse(window->getTouchPad(), wxEVT_ENTER_WINDOW);
    qzBitmapLabelButton* next = window->getPageButton(true);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->IsShown());
    mouse(next, wxEVT_LEFT_DOWN, wxPoint(5, 5));
    EXPECT_TRUE(window->isRepeatTimerRunning());
    wxTimerEvent tick;
    window->onRepeatTimer(tick);
    EXPECT_TRUE(browser->isBusy(true));
    window->onRepeatTimer(tick);  // busy: no second turn
    // Released before the wait: a tick of the window's own timer would turn a page of its own.
    mouse(next, wxEVT_LEFT_UP, wxPoint(5, 5));
    EXPECT_FALSE(window->isRepeatTimerRunning());
    ASSERT_TRUE(qztest::waitForPumping([&] { return !browser->isBusy(false); }, 10000));
    EXPECT_EQ(1, browser->getCurrentPageIndex());
    wxCommandEvent click(wxEVT_BUTTON, next->GetId());
    click.SetEventObject(next);
    next->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(browser->isBusy(false)) << "the click ending a repeat turns no page";

    // A short press turns one page through its click.
    mouse(next, wxEVT_LEFT_DOWN, wxPoint(5, 5));
    mouse(next, wxEVT_LEFT_UP, wxPoint(5, 5));
    next->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(browser->isBusy(true));
    next->GetEventHandler()->ProcessEvent(click);  // while it moves: nothing more
    ASSERT_TRUE(qztest::waitForPumping([&] { return !browser->isBusy(false); }, 10000));
    EXPECT_EQ(2, browser->getCurrentPageIndex());
}

// This test program builds in the manager's resources, as Manager.exe does.
TEST_F(GalleryWindow, TheWindowShowsTheProgramIconAndEachPageButtonItsOwnPointingCursor)
{
    HWND hwnd = static_cast<HWND>(window->GetHWND());
    EXPECT_TRUE(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
    EXPECT_TRUE(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0));
    mouse(window->getTouchPad(), wxEVT_ENTER_WINDOW);
    const HINSTANCE program = GetModuleHandleW(nullptr);
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    for (bool next : {false, true}) {
        qzBitmapLabelButton* button = window->getPageButton(next);
        ASSERT_TRUE(button);
        const HCURSOR shown = reinterpret_cast<HCURSOR>(button->GetCursor().GetHCURSOR());
        EXPECT_EQ(LoadCursorW(program, next ? L"WXCURSOR_PRIGHT" : L"WXCURSOR_PLEFT"), shown) << "next " << next;
        EXPECT_NE(hand, shown) << "next " << next << ": the fallback";
    }
}

TEST_F(GalleryWindow, ThePagerFollowsTheBrowserAndItsClicksTurnIt)
{
    activeRowWith({wxT("a"), wxT("b"), wxT("c"), wxT("d"), wxT("e"), wxT("f"), wxT("g")});
    qzBrowserPageControl* pager = dynamic_cast<qzBrowserPageControl*>(window->getPageControl());
    ASSERT_TRUE(pager);
    EXPECT_EQ(10, pager->getNumberButtonCount());
    EXPECT_EQ(3, pager->model().pageCount());
    ASSERT_TRUE(pager->selectedButton());
    EXPECT_EQ(1, pager->selectedButton()->getPageNumber());
    // The last number: the browser animates there and the pager hears of it when it rests.
    std::vector<qzBrowserPageControlItem*> shown = pager->shownButtons();
    ASSERT_EQ(5u, shown.size());  // 1 2 3 > >|
    wxCommandEvent click(wxEVT_BUTTON, shown[2]->GetId());
    click.SetEventObject(shown[2]);
    shown[2]->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(qztest::waitForPumping([&] { return !browser->isBusy(false); }, 10000));
    EXPECT_EQ(2, browser->getCurrentPageIndex());
    EXPECT_EQ(3, pager->selectedButton()->getPageNumber());
    EXPECT_EQ(5u, pager->shownButtons().size());  // |< < 1 2 3
}

TEST_F(GalleryWindow, ThePagerGroupButtonsOnlyChangeTheNumbers)
{
    Browser turns;
    qzBrowserPageControl* pager = new qzBrowserPageControl(window, true, window, wxID_ANY, wxPoint(181, 530),
                                                           wxSize(232, 14));
    pager->setBrowser(&turns);
    pager->setPageCount(110);
    pager->setCurrentPage(105);
    std::vector<qzBrowserPageControlItem*> shown = pager->shownButtons();
    ASSERT_EQ(15u, shown.size());  // |< < ... 101 to 110 > >|
    qzBrowserPageControlItem* firstNumber = shown[3];
    EXPECT_EQ(101, firstNumber->getPageNumber());
    EXPECT_EQ(18, firstNumber->GetSize().x);
    wxCommandEvent click(wxEVT_BUTTON, shown[2]->GetId());
    click.SetEventObject(shown[2]);
    shown[2]->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(turns.turns.empty());
    EXPECT_EQ(91, firstNumber->getPageNumber());
    EXPECT_EQ(14, firstNumber->GetSize().x);
    wxCommandEvent number(wxEVT_BUTTON, firstNumber->GetId());
    number.SetEventObject(firstNumber);
    firstNumber->GetEventHandler()->ProcessEvent(number);
    EXPECT_EQ(std::vector<int>{90}, turns.turns);
    pager->Destroy();
}

TEST_F(GalleryWindow, TheCloseButtonEndsTheWindowAndTheCommandOpensANewOne)
{
    wxCommandEvent close(wxEVT_BUTTON, window->getCloseButton()->GetId());
    close.SetEventObject(window->getCloseButton());
    window->getCloseButton()->GetEventHandler()->ProcessEvent(close);
    pump();
    wxTheApp->ProcessIdle();
    EXPECT_EQ(nullptr, wxGetApp().getManagerWindow());
    wxGetApp().process(gallerytest::showManagerCommand());
    ASSERT_TRUE(wxGetApp().getManagerWindow());
    EXPECT_TRUE(wxGetApp().getManagerWindow()->IsShown());
    EXPECT_EQ(wxSize(811, 620), wxGetApp().getManagerWindow()->GetSize());
}

}  // namespace
