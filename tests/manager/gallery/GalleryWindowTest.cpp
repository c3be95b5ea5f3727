// The manager's main window in-process, opened by the show-manager command, over its real group rows, pages,
// tiles, menu toolbar, action bar and browser, on a library of its own and the local HTTP server for the rows
// the server feeds: the menu's build, activation and toolbar row, the clean-up, the view fan-out and the
// desktop program's commands, the search box, the action bar's group changes, the touch pad and page buttons,
// and the pager's clicks.
#include "manager/app/MyApp.h"
#include "manager/gallery/model/NavMenuCleanupChoice.h"
#include "manager/dialogs/qzAddToFolderWindow.h"
#include "manager/gallery/qzBrowserControlBtOption.h"
#include "manager/gallery/qzBrowserPageControl.h"
#include "manager/gallery/qzBrowserPageControlItem.h"
#include "manager/gallery/qzDnDGroupDropTarget.h"
#include "manager/gallery/model/qzIPageItemView.h"
#include "manager/gallery/model/qzIPageView.h"
#include "manager/gallery/qzMWCategorySelectionList.h"
#include "manager/gallery/qzManagerBtOptionGrp.h"
#include "manager/gallery/qzManagerCaption.h"
#include "manager/gallery/qzManagerWidgetBrowser.h"
#include "manager/gallery/qzManagerWindow.h"
#include "manager/gallery/qzNavMenuItem.h"
#include "manager/gallery/qzNavMenuToolbar.h"
#include "manager/gallery/qzRecommandMenuItem.h"
#include "manager/gallery/qzSearchMenuItem.h"
#include "manager/gallery/qzSingleWidgetView.h"
#include "manager/dialogs/qzAWWCategorySelectionList.h"
#include "manager/dialogs/qzCategoryItem.h"
#include "manager/data/qzWidgetClosedEvent.h"
#include "share/CCfgFile.h"
#include "share/qzCmdMsg.h"
#include "share/qzEmbedWidget.h"
#include "share/qzIShowWidget.h"
#include "share/qzIView.h"
#include "share/qzIViewVector.h"
#include "share/qzObjectIns.h"
#include "tests/manager/gallery/GalleryAppSupport.h"
#include "tests/manager/gallery/model/NullManagerBrowser.h"
#include "tests/support/HttpServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"
#include "toolkit/qzBitmapButton.h"
#include "toolkit/qzBitmapLabelButton.h"
#include "toolkit/qzBitmapToggleButton.h"
#include "toolkit/qzStaticText.h"
#include "toolkit/qzTextCtrl.h"
#include "toolkit/qzTransPanel.h"
#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <algorithm>
#include <memory>
#include <string>

namespace {

// The library opens as the desktop program's, with three user groups beside the system groups.
void addThreeGroups(qzLibrary& library)
{
    // The tests look these groups up by name with userGroup, and pageCapacity activates the Alpha
    // row, so the names must match in both places.
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        AutoCleanComInterface<qzIGroup> group(library.createNewWidgetGroup());
        group->setName(name);
        group->save(true);
    }
}
::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new gallerytest::GalleryAppEnvironment(ELR_DESKTOP, addThreeGroups));

// One library serves the whole test program, so what a test adds stays there for the next one
// unless TearDown removes it.
qzLibrary& library()
{
    return wxGetApp().getLibrary();
}

// A handler run in one round may queue an event or a message for the next, so one pass is not
// enough. The fixed five rounds also end when something keeps posting to itself.
void pump()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        qztest::pumpMessages();
    }
}

// The desktop program's side of showing, the one outside process: the instance is made, nothing is drawn.
class DesktopStandIn : public qzIShowWidget
{
public:
    // The answers are constants and the show and close calls report success, so the library goes
    // on as if a desktop program had done the work. The instance test installs this before it
    // calls show.
    int embedWidgetType() override { return EWK_EMBED; }
    int webWidgetType() override { return EWK_WEB; }
    int getCurrentDesktopNo() override { return 0; }
    bool showEmbedWidget(qzEmbedWidget*, qzObjectIns*, bool, bool) override { return true; }
    bool showWebWidget(qzWebWidget*, qzObjectIns*, bool, bool) override { return true; }
    bool closeWidget(qzObjectIns*, bool) override { return true; }
};

// A real row that reports as many pages and as old an activation as the clean-up test needs, without
// building hundreds of tiles.
class HeavyRow : public qzNavMenuItem
{
public:
    // The callers pass a borrowed group pointer, so the row is given a reference of its own with
    // AddRef before setGroup. The other places that build rows do the same.
    HeavyRow(qzINavMenu& menu, qzIGroup* group, int pages, unsigned long lastActive)
        : qzNavMenuItem(menu.getListTransObject(), true, menu.getListWindow(), wxID_ANY, wxNullBitmap),
          m_pages(pages), m_lastActive(lastActive)
    {
        group->AddRef();
        setGroup(group);
    }
    using qzNavMenuItem::releasePages;
    // This is the figure given to the constructor, not the number of pages the row really holds.
    // The clean-up test uses it to pass the page limit cheaply.
    int getPageCount() override { return m_pages; }
    // The value is on the GetTickCount scale, in milliseconds, because the test computes it from
    // that clock.
    unsigned long getLastActiveTime() override { return m_lastActive; }
    // The call is counted and then passed on, so the row still does its real release. The
    // using-declaration above keeps other overloads of the name visible, which this override would
    // otherwise hide.
    void releasePages() override
    {
        ++releases;
        qzNavMenuItem::releasePages();
    }
    int releases = 0;

private:
    int m_pages;
    unsigned long m_lastActive;
};

// A real manager window for each test, with the pointers to its parts that the tests use. SetUp
// prepares the server and the configuration before the window opens, and TearDown closes the
// window before it removes the seeded groups. The window, menu, browser and bar pointers are
// borrowed, while groups and widgets hold references.
class GalleryWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // When a fatal check fails in SetUp, gtest skips the test body but still runs TearDown.
        ASSERT_TRUE(server.started()) << server.error();
        // The recommended and tag rows ask the local server; every answer is an empty list.
        server.routePrefix("GET", "/", qztest::HttpReply::text(200, "<recommand_list/>", "text/xml"));
        // The port is known once the server has started, so the setting is put together at run
        // time. It must be written before openWindow, because the window's rows are built there.
        const std::wstring host = L"127.0.0.1:" + std::to_wstring(server.port());
        ASSERT_TRUE(CCfgFile::WriteValue(L"SERVER", L"Host", host.c_str()));
        openWindow();
    }
    void TearDown() override
    {
        // The window goes first, so that no row is still showing a group when that group is
        // emptied and removed below.
        closeWindow();
        library().setShowWidgetCallbacks(nullptr);
        // The next test's window builds rows for the three groups again, not for every group made so far.
        for (AutoCleanComInterface<qzIGroup>& group : groups) {
            group->removeAll(true);
            group->remove(true);
        }
    }
    void openWindow()
    {
        wxGetApp().process(gallerytest::showManagerCommand());
        window = wxGetApp().getManagerWindow();
        ASSERT_TRUE(window);
        // Events queued while the window was being built are handled here, before a test looks at
        // the menu or the pages.
        pump();
        menu = dynamic_cast<qzMWCategorySelectionList*>(window->getNavMenu());
        browser = dynamic_cast<qzManagerWidgetBrowser*>(window->getBrowser());
        bar = dynamic_cast<qzBrowserControlBtOption*>(window->getActionBar());
        // A failure here leaves openWindow alone, not its caller. SetUp calls it as its last step,
        // so gtest then skips the test body.
        ASSERT_TRUE(menu && browser && bar);
    }
    void closeWindow()
    {
        // wxWidgets deletes a destroyed top-level window later, from the event loop, so pending
        // events and idle time are both run before the pointer is dropped. A test may close the
        // window itself, and TearDown then comes through here a second time.
        gallerytest::destroyManagerWindow();
        pump();
        wxTheApp->ProcessIdle();
        // The menu, browser and bar pointers keep their old values, so they must not be used again
        // until openWindow has set them anew.
        window = nullptr;
    }
    // A new user group of new widgets with these names, in order, with its row at the end of the menu.
    qzIGroup* seedGroup(const std::string& name, const std::vector<std::string>& names)
    {
        // The row is built by hand and put into the menu, because the group is made after the
        // window has already built its rows. The pointer returned is borrowed: the groups vector
        // holds the reference that keeps it valid.
        AutoCleanComInterface<qzIGroup> group(library().createNewWidgetGroup());
        group->setName(name.c_str());
        group->save(true);
        for (const std::string& widgetName : names) {
            AutoCleanComInterface<qzEmbedWidget> widget(library().createNewEmbedWidget());
            widget->setName(widgetName.c_str());
            widget->setEmbedCode(("<embed src=\"" + widgetName + "\">").c_str());
            // The widget is saved before it joins the group, so the group takes in a widget the
            // library has already stored.
            widget->save(false);
            AutoCleanComInterface<qzIView> view(group->addWidget(widget.get()));
            // The reference kept here lets a test reach the newest widget through widgets.back().
            // A group seeded with no names adds nothing, so back() is then still the last widget
            // of the group before it.
            widgets.push_back(widget);
        }
        groups.push_back(group);
        // This second reference is for the row. The one in the groups vector belongs to the
        // fixture and serves TearDown.
        group->AddRef();
        auto* row = new qzNavMenuItem(menu->getListTransObject(), true, menu->getListWindow(), wxID_ANY,
                                      wxNullBitmap);
        row->setGroup(group.get());
        // The position -1 appends the row at the end of the menu.
        menu->insertItem(row, -1, false);
        return group.get();
    }
    // Names enough for pages full pages and one tile on a last page.
    std::vector<std::string> namesForPages(const std::string& prefix, int pages)
    {
        // With a capacity of 6, two pages ask for 2 * 6 + 1 = 13 names, which fill two pages and
        // put one tile on a third. The capacity is asked for in the loop condition, and that
        // activates the Alpha row. Make the names before activating the row under test, and keep
        // Alpha in the menu.
        std::vector<std::string> names;
        for (int i = 0; i < pages * pageCapacity() + 1; ++i)
            names.push_back(prefix + std::to_string(i));
        return names;
    }
    // Tiles on a page of a user group's row.
    int pageCapacity()
    {
        // The capacity is read from a real page, so the tests do not depend on a fixed tile count.
        // It is 0 when the row is missing or has no page, and the Alpha row stays active
        // afterwards.
        qzNavMenuItem* row = activate(userGroup("Alpha"));
        return row && row->pageCount() > 0 ? row->pageAt(0)->capacity() : 0;
    }
    // itemAt gives null for the toolbar's place, so that place is skipped. The first row of the
    // group wins, and the result is null when the group has no row or its row is of another type.
    qzNavMenuItem* rowOf(qzIGroup* group)
    {
        for (int i = 0; i < menu->count(); ++i)
            if (qzINavMenuItem* item = menu->itemAt(i))
                if (item->getGroup() == group)
                    return dynamic_cast<qzNavMenuItem*>(item);
        return nullptr;
    }
    qzNavMenuItem* activate(qzIGroup* group)
    {
        qzNavMenuItem* row = rowOf(group);
        // This is EXPECT and not ASSERT because a fatal gtest check needs a function that returns
        // void. A missing row therefore comes back as null, with the failure already recorded.
        EXPECT_TRUE(row);
        if (row)
            menu->activateItem(menu->indexOf(row), true);
        return row;
    }
    std::vector<qzIGroup*> libraryGroups()
    {
        std::vector<qzIGroup*> all;
        library().getAllWidgetGrps(all, true);
        for (qzIGroup* group : all)
            group->Release();  // the library keeps them
        return all;
    }
    // The holder gives its reference back on return, so the caller gets a borrowed pointer, as
    // from libraryGroups. Whoever hands it to a row must call AddRef first.
    qzIGroup* systemGroup(EnumSystemWidgetGroupType type)
    {
        AutoCleanComInterface<qzIGroup> group(library().getSystemWidgetGroup(type));
        return group.get();
    }
    // A system group that happens to have the same name is passed over. The result is null when no
    // user group matches.
    qzIGroup* userGroup(const char* name)
    {
        for (qzIGroup* group : libraryGroups())
            if (group->isUserGroup() && group->getName().str() == name)
                return group;
        return nullptr;
    }
    // The menu emptied and filled with plain rows of these groups, in order.
    std::vector<qzNavMenuItem*> rebuildMenu(const std::vector<qzIGroup*>& rowGroups)
    {
        // takeItems hands the rows over without destroying them, so each one is destroyed here.
        // Row pointers taken from the menu earlier are dead after this call.
        std::vector<qzINavMenuItem*> old;
        menu->takeItems(old);
        for (qzINavMenuItem* item : old)
            item->destroyItem();
        std::vector<qzNavMenuItem*> rows;
        for (qzIGroup* group : rowGroups) {
            // The groups come in as borrowed pointers and must not be null. Each row gets its own
            // reference, even when one group is listed twice.
            group->AddRef();
            auto* row = new qzNavMenuItem(menu->getListTransObject(), true, menu->getListWindow(), wxID_ANY,
                                          wxNullBitmap);
            row->setGroup(group);
            menu->insertItem(row, -1, false);
            rows.push_back(row);
        }
        return rows;
    }
    // The rows by group name ("S" for a system group, "T" for the toolbar).
    std::string rowNames()
    {
        // System groups are reduced to one letter, so the expected strings do not depend on their
        // names. With the toolbar below the first user group, the result reads like "S Alpha T
        // Beta".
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
    // Whether the browser shows exactly the row's pages.
    bool browserShows(qzINavMenuItem* row)
    {
        // Pages are compared by address and not by content, so a page built anew or made for a
        // search counts as different even with the same tiles. Both sides are compared as the list
        // item base, because the two page types are not the same.
        if (browser->displayedPageCount() != row->pageCount())
            return false;
        for (int p = 0; p < row->pageCount(); ++p)
            if (browser->listPageAt(p) != static_cast<qzILayoutListItem*>(row->pageAt(p)))
                return false;
        return true;
    }
    // The widget names on the browser's displayed pages, in order.
    std::vector<std::string> shownNames()
    {
        // A displayed item that is not a tile page is passed over without a failure, so an empty
        // result can also mean that no tile page is shown.
        std::vector<std::string> names;
        for (int p = 0; p < browser->displayedPageCount(); ++p)
            if (auto* page = dynamic_cast<qzIPageView*>(browser->listPageAt(p)))
                for (int i = 0; i < page->viewCount(); ++i)
                    names.push_back(page->viewAt(i)->getView()->getWidget()->getName().str());
        return names;
    }
    int pendingTiles(int page)
    {
        // The null check sits in the loop condition, so an item that is not a tile page counts as
        // 0 pending tiles.
        auto* view = dynamic_cast<qzIPageView*>(browser->listPageAt(page));
        int pending = 0;
        for (int i = 0; view && i < view->viewCount(); ++i)
            pending += view->viewAt(i)->isThumbnailPending() ? 1 : 0;
        return pending;
    }
    wxTextCtrl* searchText() { return window->getSearchBox()->getTextCtrl(); }
    void typeAndEnter(const wxString& text)
    {
        // ChangeValue sets the text without sending a text event, unlike SetValue, so what follows
        // comes from the Enter event alone.
        searchText()->ChangeValue(text);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, searchText()->GetId());
        enter.SetEventObject(searchText());
        // The event goes straight to the handler and has been dealt with when this call returns.
        // No keyboard focus or message loop is needed.
        searchText()->GetEventHandler()->ProcessEvent(enter);
    }
    void mouse(wxWindow* target, wxEventType type, const wxPoint& at = wxPoint(300, 20))
    {
        wxMouseEvent event(type);
        event.SetEventObject(target);
        event.SetPosition(at);
        // The left button counts as held for a press and for a motion, so a motion reads as
        // dragging. For a release or for entering the window it is up.
        event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION;
        target->GetEventHandler()->ProcessEvent(event);
    }
    // This sends the button event alone, without a press or a release. Tests about holding a
    // button send those through mouse and add the click themselves.
    void click(wxWindow* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

    qztest::HttpServer server;
    qzManagerWindow* window = nullptr;
    qzMWCategorySelectionList* menu = nullptr;
    qzManagerWidgetBrowser* browser = nullptr;
    qzBrowserControlBtOption* bar = nullptr;
    // The groups made by seedGroup, which TearDown empties and removes. The three groups from the
    // environment are not among them and stay for the whole run.
    std::vector<AutoCleanComInterface<qzIGroup>> groups;
    std::vector<AutoCleanComInterface<qzEmbedWidget>> widgets;
};

TEST_F(GalleryWindow, TheMenuHoldsARowPerGroupAndTheThirdIsActive)
{
    const std::vector<qzIGroup*> all = libraryGroups();
    ASSERT_GE(all.size(), 3u);
    std::vector<qzIGroup*> shown;
    for (int i = 0; i < menu->count(); ++i)
        if (qzINavMenuItem* item = menu->itemAt(i))
            shown.push_back(item->getGroup());
    // The vectors are compared element by element, so the order of the rows must be the library's
    // order too, not just the set of groups.
    EXPECT_EQ(all, shown);
    for (int i = 0; i < menu->count(); ++i) {
        qzINavMenuItem* item = menu->itemAt(i);
        if (!item)
            continue;
        qzIGroup* group = item->getGroup();
        SCOPED_TRACE(group->getName().str());
        // The group decides the kind of row: the recommended and the tags group have row types of
        // their own. Those two take no drops, and of the rest only a group with a positive
        // database ID does.
        const bool recommend = group == systemGroup(ESWGT_RECOMMENDED);
        const bool search = group == systemGroup(ESWGT_TAGS);
        EXPECT_EQ(recommend, dynamic_cast<qzRecommandMenuItem*>(item) != nullptr);
        EXPECT_EQ(search, dynamic_cast<qzSearchMenuItem*>(item) != nullptr);
        const bool takesDrops = dynamic_cast<qzDnDGroupDropTarget*>(item->getWindow()->GetDropTarget()) != nullptr;
        EXPECT_EQ(!recommend && !search && group->getDatabaseID() > 0, takesDrops);
    }
    ASSERT_EQ(2, menu->getActiveIndex());
    qzINavMenuItem* third = menu->itemAt(2);
    EXPECT_EQ(qzManagerBtOptionGrp::SectionName + wxT(" > ") + wxString::FromUTF8(third->getGroup()->getName().c_str()),
              window->getCaption()->getLabel()->GetLabel());
    const int mask = third->getGroup()->getOperationMask();
    // The loop goes through the single-bit values 1, 2, 4 and so on up to EBB_VIEW_ALL. A button
    // must be visible exactly when its bit is set in the group's mask, so hidden buttons are
    // checked as well.
    for (int bit = 1; bit <= EBB_VIEW_ALL; bit <<= 1)
        EXPECT_EQ((mask & bit) != 0, bar->getButton(bit)->IsShown()) << bit;
    EXPECT_TRUE(third->isActive());
    EXPECT_TRUE(browserShows(third));
    qzBitmapToggleButton* option =
        dynamic_cast<qzBitmapToggleButton*>(wxWindow::FindWindowById(qzManagerBtOptionGrp::ButtonId, window));
    ASSERT_TRUE(option);
    EXPECT_TRUE(option->isToggled()) << "the option shows its pressed tab";
    EXPECT_TRUE(option->GetBitmapPressed().IsOk());
}

TEST_F(GalleryWindow, TheToolbarFollowsTheActiveRowToTheNextRunOfUserGroups)
{
    // The indexes used below are 0 for favorites, 1 for Alpha, 2 for Beta, 3 for recommended and 4
    // for Gamma.
    std::vector<qzNavMenuItem*> rows = rebuildMenu({systemGroup(ESWGT_FAVORITES), userGroup("Alpha"),
                                                    userGroup("Beta"), systemGroup(ESWGT_RECOMMENDED),
                                                    userGroup("Gamma")});
    struct Step
    {
        qzNavMenuItem* activated;
        const char* menu;
    };
    // One rule fits every expected string: the toolbar stands just above the first user group
    // below the active row, or at the end when there is none. After Alpha it is above Beta. After
    // Beta it passes the system row and stands above Gamma. After Gamma, the last row, it comes at
    // the end.
    const Step steps[] = {
        {rows[1], "S Alpha T Beta S Gamma"},
        {rows[0], "S T Alpha Beta S Gamma"},
        {rows[3], "S Alpha Beta S T Gamma"},
        {rows[4], "S Alpha Beta S Gamma T"},
        {rows[4], "S Alpha Beta S Gamma T"},
        {rows[2], "S Alpha Beta S T Gamma"},
    };
    for (const Step& step : steps) {
        // The index is looked up anew in each step because the toolbar takes a place of its own.
        // Beta is at 2 while the toolbar stands below it and at 3 while the toolbar stands above
        // it.
        menu->activateItem(menu->indexOf(step.activated), true);
        EXPECT_EQ(step.menu, rowNames());
        qzNavMenuToolbar* toolbar = menu->getToolbar();
        ASSERT_TRUE(toolbar);
        // The list, the toolbar's own record of its row and the item it serves must agree, since
        // each of them could be left behind when the toolbar moves.
        EXPECT_EQ(static_cast<qzILayoutListItem*>(toolbar), menu->getItem(menu->getToolbarRow()));
        EXPECT_EQ(menu->getToolbarRow(), toolbar->getRow());
        EXPECT_EQ(step.activated, toolbar->getItem());
        EXPECT_EQ(step.activated, menu->getActiveItem());
        EXPECT_TRUE(browserShows(step.activated));
    }
    // A row activated again gets its own pages back.
    qzIPageView* gammaPage = rows[4]->pageAt(0);
    menu->activateItem(menu->indexOf(rows[4]), true);
    EXPECT_EQ(gammaPage, rows[4]->pageAt(0));
    EXPECT_TRUE(browserShows(rows[4]));
}

TEST_F(GalleryWindow, InsertionsAndRemovalsKeepTheToolbarRow)
{
    std::vector<qzNavMenuItem*> rows = rebuildMenu({userGroup("Alpha"), userGroup("Beta"), userGroup("Gamma")});
    // Index 1 is Beta, so the toolbar settles at index 2, and the calls below aim at that place.
    menu->activateItem(1, true);
    ASSERT_EQ("Alpha Beta T Gamma", rowNames());
    std::vector<qzNavMenuItem*> extra = {new qzNavMenuItem(menu->getListTransObject(), true, menu->getListWindow(),
                                                           wxID_ANY, wxNullBitmap)};
    userGroup("Alpha")->AddRef();
    extra[0]->setGroup(userGroup("Alpha"));
    EXPECT_EQ(3, menu->insertItem(extra[0], 2, false)) << "a row at the toolbar's place goes after it";
    EXPECT_EQ(2, menu->getToolbarRow());
    // The menu now reads Alpha, Beta, toolbar, the extra row, Gamma, so index 3 is the row just
    // inserted. A removed row belongs to the caller, who has to destroy it.
    EXPECT_EQ(static_cast<qzINavMenuItem*>(extra[0]), menu->removeItem(3, false));
    extra[0]->destroyItem();
    EXPECT_EQ(nullptr, menu->removeItem(2, false)) << "the toolbar row is refused";
    // Taking a row out above the toolbar moves the toolbar up from 2 to 1. The list and the
    // toolbar's own row number are both checked below.
    EXPECT_EQ(static_cast<qzINavMenuItem*>(rows[0]), menu->removeItem(0, false));
    rows[0]->destroyItem();
    EXPECT_EQ("Beta T Gamma", rowNames());
    EXPECT_EQ(1, menu->getToolbarRow());
    EXPECT_EQ(1, menu->getToolbar()->getRow());
}

TEST_F(GalleryWindow, RemovingTheActiveRowHandsTheBrowserToANeighbourFirst)
{
    std::vector<qzNavMenuItem*> rows = rebuildMenu({userGroup("Alpha"), userGroup("Beta")});
    menu->activateItem(0, true);
    ASSERT_EQ("Alpha T Beta", rowNames());
    // The active row is taken out while the browser still shows its pages. The browser has to
    // change to Beta's pages first, because the caller may destroy the removed row straight away,
    // as is done here.
    EXPECT_EQ(static_cast<qzINavMenuItem*>(rows[0]), menu->removeItem(0, false));
    EXPECT_EQ(static_cast<qzINavMenuItem*>(rows[1]), menu->getActiveItem());
    EXPECT_EQ(0, menu->getActiveIndex());
    EXPECT_FALSE(rows[0]->isActive());
    EXPECT_TRUE(browserShows(rows[1]));
    rows[0]->destroyItem();

    // The last group row: nothing is active afterwards and the browser holds no page of it.
    EXPECT_EQ(static_cast<qzINavMenuItem*>(rows[1]), menu->removeItem(menu->indexOf(rows[1]), false));
    EXPECT_EQ(nullptr, menu->getActiveItem());
    // With no active row the index reads -2, not -1.
    EXPECT_EQ(-2, menu->getActiveIndex());
    EXPECT_EQ(0, browser->displayedPageCount());
    rows[1]->destroyItem();
}

TEST_F(GalleryWindow, MovingARowToAMissingNeighbourKeepsItInTheMenu)
{
    std::vector<qzNavMenuItem*> rows = rebuildMenu({userGroup("Alpha"), userGroup("Beta"), userGroup("Gamma")});
    menu->activateItem(0, true);
    // This row is never put into the menu, so it cannot serve as a neighbour. The move has to find
    // that out before it takes Alpha from its place, or Alpha would be lost from the menu. The
    // test still owns the stranger and destroys it.
    auto* stranger = new qzNavMenuItem(menu->getListTransObject(), true, menu->getListWindow(), wxID_ANY,
                                       wxNullBitmap);
    EXPECT_FALSE(menu->moveItem(rows[0], stranger));
    stranger->destroyItem();
    EXPECT_EQ(0, menu->indexOf(rows[0]));
    // Alpha ends up behind Gamma, and the toolbar follows it to the end because Alpha stays the
    // active row.
    EXPECT_TRUE(menu->moveItem(rows[0], rows[2]));
    EXPECT_EQ("Beta Gamma Alpha T", rowNames());
    EXPECT_EQ(static_cast<qzINavMenuItem*>(rows[0]), menu->getActiveItem());
}

TEST_F(GalleryWindow, TheCleanUpReleasesTheLeastRecentlyActivatedRowsAboveTheLimit)
{
    std::vector<qzINavMenuItem*> old;
    menu->takeItems(old);
    for (qzINavMenuItem* item : old)
        item->destroyItem();
    const unsigned long now = GetTickCount();
    std::vector<HeavyRow*> rows;
    for (int i = 0; i < 3; ++i) {
        // The activation times are 3000, 2000 and 1000 ticks ago, so the first row is the oldest.
        // The three rows report 20 pages each and the row added after them 5, which makes 65 in
        // all.
        rows.push_back(new HeavyRow(*menu, userGroup("Alpha"), 20, now - 3000 + 1000 * i));
        menu->insertItem(rows.back(), -1, false);
    }
    rows.push_back(new HeavyRow(*menu, systemGroup(ESWGT_FAVORITES), 5, now));
    menu->insertItem(rows.back(), -1, false);
    // Activating a row is what starts the clean-up. Giving up the oldest row brings 65 pages down
    // to 45, and the expected counts say that this is enough and that no other row is touched.
    menu->activateItem(3, true);
    EXPECT_EQ((std::vector<int>{1, 0, 0, 0}),
              (std::vector<int>{rows[0]->releases, rows[1]->releases, rows[2]->releases, rows[3]->releases}));
}

TEST(GalleryCleanUp, AgesCountBackFromNowAcrossTheTickWrap)
{
    // The ages come from unsigned 32-bit subtraction. Row 0 is 500 - 300 = 200 ticks old and row 2
    // is 400. Row 1 is 500 + 256 = 756, because its time lies 256 ticks before the wrap. A plain
    // comparison of the times would take row 1 for the newest.
    const unsigned long now = 500;
    // The first row was activated just before the tick count wrapped: it is the oldest.
    const std::vector<NavMenuRowPages> rows = {
        {20, false, 300}, {20, false, 0xFFFFFF00ul}, {20, false, 100}, {5, true, 0}};
    // The rows hold 65 pages. Releasing row 1 leaves 45, which is within 50, so the choice stops
    // there.
    EXPECT_EQ(std::vector<int>{1}, chooseRowsToRelease(rows, 50, now));
    // Even a limit of 0 spares the active row. The others come oldest first, by the ages 756, 400
    // and 200.
    EXPECT_EQ((std::vector<int>{1, 2, 0}), chooseRowsToRelease(rows, 0, now));
    // A total equal to the limit is not above it, so nothing is chosen.
    EXPECT_TRUE(chooseRowsToRelease(rows, 65, now).empty());
}

TEST_F(GalleryWindow, ViewsReachTheRowsOfTheirGroupAndChangesReachEveryRow)
{
    qzIGroup* first = seedGroup("views-first", {"shared"});
    qzIGroup* second = seedGroup("views-second", {});
    qzNavMenuItem* firstRow = activate(first);
    qzNavMenuItem* secondRow = activate(second);
    ASSERT_EQ(1, firstRow->viewCount());
    ASSERT_EQ(0, secondRow->viewCount());
    // The widget is the one called "shared", since the second group was seeded with none. It now
    // has a view in both groups, which the rename further down relies on.
    AutoCleanComInterface<qzIView> alsoInSecond(second->addWidget(widgets.back().get()));

    // A view goes to the row of its group only.
    alsoInSecond->AddRef();
    // The window is handed a reference of its own when a view is added or inserted, hence the
    // AddRef before both calls. For a removal it gets a plain pointer and no reference.
    window->onViewAdded(alsoInSecond.get());
    EXPECT_EQ(1, secondRow->viewCount());
    EXPECT_EQ(1, firstRow->viewCount());
    window->onViewRemoved(RawPtr<qzIView>(alsoInSecond.get()));
    EXPECT_EQ(0, secondRow->viewCount());
    alsoInSecond->AddRef();
    window->onViewInserted(alsoInSecond.get(), 0);
    EXPECT_EQ(1, secondRow->viewCount());

    // A rename reaches the tiles of every row that shows the widget.
    AutoCleanComInterface<qzIWidget> previous = widgets.back()->save(false);
    widgets.back()->setName("renamed");
    window->onWidgetChanged(RawPtr<qzIWidget>(widgets.back().get()), RawPtr<qzIWidget>(previous.get()));
    for (qzNavMenuItem* row : {firstRow, secondRow}) {
        auto* tile = dynamic_cast<qzSingleWidgetView*>(row->viewAt(0));
        ASSERT_TRUE(tile);
        EXPECT_EQ(wxT("renamed"), tile->getNameLabel()->GetLabel());
    }
}

// The desktop program tells of instances opened and closed: the desktop row follows while the window is open.
TEST_F(GalleryWindow, InstanceCommandsAndClosedWidgetsReachTheOpenWindow)
{
    DesktopStandIn desktopSide;
    library().setShowWidgetCallbacks(&desktopSide);
    AutoCleanComInterface<qzEmbedWidget> widget(library().createNewEmbedWidget());
    widget->setName("on the desktop");
    widget->setEmbedCode("<embed src=\"d\">");
    widget->save(false);
    ASSERT_TRUE(widget->show(nullptr, false));
    qzIGroup* desktop = systemGroup(ESWGT_DESKTOP);
    // The group is read again so that it takes in the view of the instance that show has just
    // made.
    desktop->refresh();
    qzIViewVector views;
    ASSERT_EQ(1, desktop->getViews(views));
    // The number is kept because the views are released next. Later steps find the instance again
    // through the library by this number.
    const int instance = views[0]->getObjectIns()->getDatabaseID();
    views.releaseAll();
    // Idle time, in which the commands that had to wait are handled.
    auto replayDeferred = [] {
        // ProcessIdle returns true while more idle time is wanted. The limit of 100 keeps a
        // handler that always asks for more from hanging the test.
        for (int i = 0; i < 100 && wxTheApp->ProcessIdle(); ++i) {
        }
    };
    // A command from the desktop program, then idle time.
    auto command = [&](int kind, int number) {
        qzCmdMsg* msg = new qzCmdMsg();
        msg->setMsg(static_cast<EnumQZCmdMsg>(kind));
        msg->setWidgetDatabaseID(number);
        wxGetApp().process(msg);
        replayDeferred();
    };
    auto closedEvent = [&](long extra) {
        wxCommandEvent event(qzEVT_WIDGET_CLOSED, 0);
        // The instance is looked up again for each event, and its view travels as bare client
        // data. The handler is called directly, so the effect can be checked on the next line.
        AutoCleanComInterface<qzObjectIns> found(library().searchObjInsByID(instance));
        event.SetClientData(found->getView());
        event.SetExtraLong(extra);
        wxGetApp().onWidgetClosed(event);
    };

    // No manager window: nothing to tell, and nothing waits for one.
    closeWindow();
    for (int kind : {QZCMD_WIDGET_WINDOW_OPENED, QZCMD_WIDGET_CLOSED, QZCMD_WIDGET_WINDOW_CLOSED})
        EXPECT_NO_THROW(command(kind, instance)) << kind;
    closedEvent(0);

    // The window is a new one, so menu, browser and bar are set again. Its desktop row is built
    // from the group and already holds the view of the running instance.
    openWindow();
    qzNavMenuItem* desktopRow = activate(desktop);
    ASSERT_EQ(1, desktopRow->viewCount());
    for (int kind : {QZCMD_WIDGET_WINDOW_OPENED, QZCMD_WIDGET_CLOSED, QZCMD_WIDGET_WINDOW_CLOSED})
        command(kind, 987654);  // an instance the library does not know
    EXPECT_EQ(1, desktopRow->viewCount());
    // The closing command takes the tile off the desktop row and the opening command puts it back.
    // The later steps alternate between these counts of 0 and 1.
    command(QZCMD_WIDGET_CLOSED, instance);
    EXPECT_EQ(0, desktopRow->viewCount());
    command(QZCMD_WIDGET_WINDOW_OPENED, instance);
    EXPECT_EQ(1, desktopRow->viewCount());
    closedEvent(1);  // closed where the window already knows it
    EXPECT_EQ(1, desktopRow->viewCount());
    closedEvent(0);
    EXPECT_EQ(0, desktopRow->viewCount());

    // While the browser is held by a drag on the pad the commands wait, and then come in their order.
    mouse(window->getTouchPad(), wxEVT_LEFT_DOWN);
    ASSERT_TRUE(browser->isBusy(false));
    // The command helper also runs idle time, so these three commands come up for handling while
    // the pad is still held. The count of 0 below shows that they go on waiting.
    command(QZCMD_WIDGET_WINDOW_OPENED, instance);
    command(QZCMD_WIDGET_WINDOW_CLOSED, instance);
    command(QZCMD_WIDGET_WINDOW_OPENED, instance);
    EXPECT_EQ(0, desktopRow->viewCount());
    mouse(window->getTouchPad(), wxEVT_LEFT_UP);
    // The browser may still be moving after the release, so the test waits for it to rest, for at
    // most ten seconds, and then lets the waiting commands run.
    ASSERT_TRUE(qztest::waitForPumping([&] { return !browser->isBusy(false); }, 10000));
    replayDeferred();
    // If the closing command were handled last, the row would end at 0.
    EXPECT_EQ(1, desktopRow->viewCount()) << "opened, closed, opened: in that order";
}

TEST_F(GalleryWindow, TheSearchBoxRunsEachNewTextOnceAndAnEmptyOneClearsTheMatch)
{
    qzIGroup* group = seedGroup("search", {"Clock", "Weather", "Calendar", "Clocktower"});
    qzNavMenuItem* row = activate(group);
    // The search ignores case: "clock" finds Clock and Clocktower and leaves out Weather and
    // Calendar.
    typeAndEnter(wxT("clock"));
    qzIPageItemMatch* match = browser->getMatch();
    ASSERT_TRUE(match);
    match->addRef();  // its address cannot come back for another match meanwhile
    typeAndEnter(wxT("clock"));
    // Equal addresses prove that the second Enter made no new match. The extra reference is needed
    // for that, since a freed match could otherwise be followed by a new one at the same address.
    EXPECT_EQ(match, browser->getMatch()) << "the same text is not searched again";
    match->release();
    EXPECT_EQ((std::vector<std::string>{"Clock", "Clocktower"}), shownNames());
    ASSERT_TRUE(window->getClearSearchButton());
    EXPECT_TRUE(window->getClearSearchButton()->IsShown());

    typeAndEnter(wxEmptyString);
    EXPECT_FALSE(browser->hasMatch());
    EXPECT_TRUE(browserShows(row)) << "the row's own pages are back";
    EXPECT_FALSE(window->getClearSearchButton()->IsShown());

    // Leaving the box runs the search as Enter does.
    searchText()->ChangeValue(wxT("zzz"));
    wxFocusEvent leave(wxEVT_KILL_FOCUS, searchText()->GetId());
    leave.SetEventObject(searchText());
    searchText()->GetEventHandler()->ProcessEvent(leave);
    ASSERT_TRUE(browser->hasMatch());
    // A search without a hit still shows one page, which carries the text saying that nothing
    // matched.
    ASSERT_EQ(1, browser->displayedPageCount());
    EXPECT_EQ(qzManagerWidgetBrowser::NoMatchText,
              dynamic_cast<qzIPageView*>(browser->listPageAt(0))->getEmptyText());
}

TEST_F(GalleryWindow, ClearingWithoutAMatchKeepsTheRowsPages)
{
    qzNavMenuItem* row = activate(seedGroup("clear", {"Clock"}));
    window->clearSearch();
    EXPECT_TRUE(browserShows(row));
    // Being listed by the browser is not enough: the page's window must also have stayed visible.
    EXPECT_TRUE(row->pageAt(0)->getWindow()->IsShown());
}

TEST_F(GalleryWindow, ASearchWhileThePagesMoveWaitsForThemToRest)
{
    // One full page and one more tile make two pages, so pageNext has somewhere to go and the
    // pages really move.
    qzIGroup* group = seedGroup("moving", namesForPages("Clock ", 1));
    activate(group);
    browser->pageNext();
    ASSERT_TRUE(browser->isBusy(true));
    typeAndEnter(wxT("clock 1"));
    // The match is parked as the waiting match while the pages move. It comes into force when they
    // rest, without another Enter.
    EXPECT_FALSE(browser->hasMatch());
    EXPECT_TRUE(browser->getWaitingMatch());
    ASSERT_TRUE(qztest::waitForPumping([&] { return !browser->isBusy(false); }, 10000));
    EXPECT_TRUE(browser->hasMatch());
    // The text also matches longer numbers such as "Clock 10", so the names are checked by how
    // they begin and not by a fixed list.
    for (const std::string& name : shownNames())
        EXPECT_EQ(0u, name.find("Clock 1")) << name;
}

TEST_F(GalleryWindow, AMatchInForceFiltersTheNextActivatedRowToo)
{
    qzIGroup* first = seedGroup("match-first", {"Clock", "Weather"});
    qzIGroup* second = seedGroup("match-second", {"Alarm clock", "News"});
    activate(first);
    typeAndEnter(wxT("clock"));
    ASSERT_TRUE(browser->hasMatch());
    // Activating another row does not end the search. The second row is filtered at once, and
    // "Alarm clock" shows that a match may lie anywhere in the name.
    qzNavMenuItem* secondRow = activate(second);
    ASSERT_TRUE(browser->hasMatch());
    EXPECT_EQ(std::vector<std::string>{"Alarm clock"}, shownNames());
    window->clearSearch();
    // Ending the search brings back the pages of the row that is active now, not of the one where
    // the search was typed.
    EXPECT_TRUE(browserShows(secondRow));
}

TEST_F(GalleryWindow, IdleLoadingTakesTwoThumbnailsAtATimeTheCurrentPageFirst)
{
    // The capacity is read first because reading it activates the Alpha row, which would take the
    // browser away from the seeded group.
    const int capacity = pageCapacity();
    activate(seedGroup("idle", namesForPages("idle ", 2)));
    ASSERT_EQ(3, browser->displayedPageCount());
    // The middle page is made current, so loading that simply started at the first page would show
    // up in the counts below.
    browser->gotoPage(1, true, true);
    EXPECT_TRUE(browser->loadPendingThumbnails());
    // One call takes two thumbnails from the current page. With a capacity of 6 the pending counts
    // go from 6, 6, 1 to 6, 4, 1.
    EXPECT_EQ((std::vector<int>{capacity, capacity - 2, 1}),
              (std::vector<int>{pendingTiles(0), pendingTiles(1), pendingTiles(2)}));
    // The count starts at 1 for the call made above. The limit of 200 ends the loop if loading
    // never reports that it is done, and the last check then fails.
    int calls = 1;
    while (browser->loadPendingThumbnails() && calls < 200)
        ++calls;
    EXPECT_EQ((std::vector<int>{0, 0, 0}), (std::vector<int>{pendingTiles(0), pendingTiles(1), pendingTiles(2)}));
    EXPECT_FALSE(browser->loadPendingThumbnails()) << "nothing left: no more idle events asked for";
    EXPECT_LT(calls, 200);
}

TEST_F(GalleryWindow, ALostCaptureEndsThePadDrag)
{
    activate(seedGroup("capture", namesForPages("capture ", 1)));
    qzTransPanel* pad = window->getTouchPad();
    mouse(pad, wxEVT_LEFT_DOWN);
    ASSERT_TRUE(window->isPadDragging());
    EXPECT_TRUE(browser->isBusy(false));
    // Windows takes the capture away when another window claims it, and no button release reaches
    // the pad after that. This event must therefore end the drag by itself.
    wxMouseCaptureLostEvent lost(pad->GetId());
    lost.SetEventObject(pad);
    pad->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(window->isPadDragging());
    EXPECT_FALSE(browser->isBusy(false)) << "a browser left pressed would hold back every deferred event";
}

TEST_F(GalleryWindow, AHeldPageButtonTurnsOnRepeatTicksAndItsClickThenTurnsNone)
{
    activate(seedGroup("held", namesForPages("held ", 2)));
    // The page buttons are brought up when the mouse enters the pad, so this comes before the
    // button is used.
    mouse(window->getTouchPad(), wxEVT_ENTER_WINDOW);
    qzBitmapLabelButton* next = window->getPageButton(true);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->IsShown());
    mouse(next, wxEVT_LEFT_DOWN, wxPoint(5, 5));
    EXPECT_TRUE(window->isRepeatTimerRunning());
    // The ticks are delivered by hand, so the test does not depend on the timer's interval.
    wxTimerEvent tick;
    window->onRepeatTimer(tick);
    EXPECT_TRUE(browser->isBusy(true));
    window->onRepeatTimer(tick);  // busy: no second turn
    // Released before the wait: a tick of the window's own timer would turn a page of its own.
    mouse(next, wxEVT_LEFT_UP, wxPoint(5, 5));
    EXPECT_FALSE(window->isRepeatTimerRunning());
    ASSERT_TRUE(qztest::waitForPumping([&] { return !browser->isBusy(false); }, 10000));
    // Two ticks moved the browser by one page, from index 0 to 1, because the second came while
    // the pages were still moving.
    EXPECT_EQ(1, browser->getCurrentPageIndex());
    // A real button sends its click after the release. As the repeat has already turned a page,
    // that click must be swallowed, or one long press would turn one page too many.
    click(next);
    EXPECT_FALSE(browser->isBusy(false)) << "the click ending a repeat turns no page";

    // A short press turns one page through its click.
    mouse(next, wxEVT_LEFT_DOWN, wxPoint(5, 5));
    mouse(next, wxEVT_LEFT_UP, wxPoint(5, 5));
    click(next);
    EXPECT_TRUE(browser->isBusy(true));
    click(next);  // while it moves: nothing more
    ASSERT_TRUE(qztest::waitForPumping([&] { return !browser->isBusy(false); }, 10000));
    EXPECT_EQ(2, browser->getCurrentPageIndex());
}

// This test program builds in the manager's resources, as Manager.exe does.
TEST_F(GalleryWindow, TheWindowShowsTheProgramIconAndEachPageButtonItsOwnPointingCursor)
{
    HWND hwnd = static_cast<HWND>(window->GetHWND());
    // WM_GETICON answers 0 when the window has no icon of that size, so a nonzero result is enough
    // here.
    EXPECT_TRUE(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
    EXPECT_TRUE(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0));
    mouse(window->getTouchPad(), wxEVT_ENTER_WINDOW);
    const HINSTANCE program = GetModuleHandleW(nullptr);
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    for (bool next : {false, true}) {
        qzBitmapLabelButton* button = window->getPageButton(next);
        ASSERT_TRUE(button);
        const HCURSOR shown = reinterpret_cast<HCURSOR>(button->GetCursor().GetHCURSOR());
        // LoadCursorW returns the same shared handle each time it is asked for the same resource,
        // so the handles can be compared directly.
        EXPECT_EQ(LoadCursorW(program, next ? L"WXCURSOR_PRIGHT" : L"WXCURSOR_PLEFT"), shown) << "next " << next;
        EXPECT_NE(hand, shown) << "next " << next << ": the fallback";
    }
}

TEST_F(GalleryWindow, ThePagerFollowsTheBrowserAndItsClicksTurnIt)
{
    activate(seedGroup("pager", namesForPages("pager ", 2)));
    qzBrowserPageControl* pager = dynamic_cast<qzBrowserPageControl*>(window->getPageControl());
    ASSERT_TRUE(pager);
    // Ten number buttons exist even for three pages. Which of them are visible is a separate
    // matter, read from shownButtons.
    EXPECT_EQ(10, pager->getNumberButtonCount());
    EXPECT_EQ(3, pager->model().pageCount());
    ASSERT_TRUE(pager->selectedButton());
    EXPECT_EQ(1, pager->selectedButton()->getPageNumber());
    // The last number: the browser animates there and the pager hears of it when it rests.
    std::vector<qzBrowserPageControlItem*> shown = pager->shownButtons();
    ASSERT_EQ(5u, shown.size());  // 1 2 3 > >|
    // On the first page there are no back buttons, so the numbers start at position 0 and position
    // 2 is number 3.
    click(shown[2]);
    ASSERT_TRUE(qztest::waitForPumping([&] { return !browser->isBusy(false); }, 10000));
    // The browser counts pages from 0 and the pager shows numbers from 1, so index 2 goes with
    // number 3.
    EXPECT_EQ(2, browser->getCurrentPageIndex());
    EXPECT_EQ(3, pager->selectedButton()->getPageNumber());
    // The total is again five by another make-up: on the last page the two forward buttons are
    // gone and the two back buttons are there instead.
    EXPECT_EQ(5u, pager->shownButtons().size());  // |< < 1 2 3
}

TEST_F(GalleryWindow, ThePagerGroupButtonsOnlyChangeTheNumbers)
{
    // A hundred and ten pages are more than a test builds: this browser only notes the turns.
    class TurnRecorder : public NullManagerBrowser
    {
    public:
        std::vector<int> turns;
        bool gotoPage(int page, bool jump, bool notify) override
        {
            // Only an animated turn that is to be reported is noted, which is the kind a click on
            // a number asks for.
            if (!jump && notify)
                turns.push_back(page);
            return true;
        }
    } turns;
    qzBrowserPageControl* pager = new qzBrowserPageControl(window, true, window, wxID_ANY, wxPoint(181, 530),
                                                           wxSize(232, 14));
    pager->setBrowser(&turns);
    // The page count is set before the current page, so that index 105 lies within the 110 pages.
    // That index is number 106, which puts the numbers 101 to 110 on show.
    pager->setPageCount(110);
    pager->setCurrentPage(105);
    std::vector<qzBrowserPageControlItem*> shown = pager->shownButtons();
    ASSERT_EQ(15u, shown.size());  // |< < ... 101 to 110 > >|
    // Position 3 follows the first, back and group buttons. The pointer stays good after the group
    // click, because the same button is given a new number.
    qzBrowserPageControlItem* firstNumber = shown[3];
    EXPECT_EQ(101, firstNumber->getPageNumber());
    // The button's width follows its digits: 18 for the three digits of 101, and 14 for 91 further
    // down.
    EXPECT_EQ(18, firstNumber->GetSize().x);
    // The group button moves the numbers back by ten, from 101 to 91. The browser is not asked for
    // a page until a number is clicked.
    click(shown[2]);
    EXPECT_TRUE(turns.turns.empty());
    EXPECT_EQ(91, firstNumber->getPageNumber());
    EXPECT_EQ(14, firstNumber->GetSize().x);
    click(firstNumber);
    // Number 91 is page index 90.
    EXPECT_EQ(std::vector<int>{90}, turns.turns);
    // The pager refers to the recorder, a local object of this test, so it is destroyed before the
    // recorder goes out of scope.
    pager->Destroy();
}

// Delete all on a group of three pages, through the bar, the real rows and the real browser: the emptied
// pages leave the browser before they are destroyed, and the library holds nothing of the group.
TEST_F(GalleryWindow, DeleteAllEmptiesTheGroupAndTheBrowserKeepsOnlyItsOnePage)
{
    qzIGroup* group = seedGroup("delete-all", namesForPages("gone ", 2));
    qzNavMenuItem* row = activate(group);
    ASSERT_EQ(3, browser->displayedPageCount());
    // The browser is put on the last page, one of those that are about to go, so its current index
    // has to change along with the page list.
    browser->gotoPage(2, true, true);
    // The confirmation is answered with Yes by the test hook and waits for no user. The check
    // fails if no message box comes up.
    wxTEST_DIALOG(bar->click(EBB_DELETE_ALL), wxExpectModal<wxMessageDialog>(wxID_YES));
    EXPECT_EQ(0, row->viewCount());
    // An emptied row still has one page, so the browser has something to show.
    EXPECT_EQ(1, row->pageCount());
    EXPECT_TRUE(browserShows(row));
    ASSERT_TRUE(qztest::waitForPumping([&] { return !browser->isBusy(false); }, 10000));
    EXPECT_EQ(0, browser->getCurrentPageIndex());
    EXPECT_TRUE(gallerytest::storedMembers(group).empty());
    // What runs next over the pages: idle loading, a turn, a search and its end.
    browser->loadPendingThumbnails();
    typeAndEnter(wxT("gone"));
    typeAndEnter(wxEmptyString);
    EXPECT_TRUE(browserShows(row));
    pump();
}

// Moving the selected tiles through the add-to-folder popup, and ending the manager while it is open.
TEST_F(GalleryWindow, ThePopupMovesTheSelectedTilesAndMayStayOpenUntilTheWindowGoes)
{
    qzIGroup* from = seedGroup("move-from", {"m1", "m2", "m3"});
    qzIGroup* to = seedGroup("move-to", {});
    qzNavMenuItem* row = activate(from);
    // Index 1 is m2, the middle tile, so the check below also shows that the order of the
    // remaining two is kept.
    row->viewAt(1)->setSelected(true);
    bar->click(EBB_MOVE);
    qzAddToFolderWindow* popup = wxGetApp().getAddToFolderWindow();
    ASSERT_TRUE(popup);
    // The manager window is disabled while the popup is open and must be enabled again once the
    // move is done.
    EXPECT_FALSE(window->IsEnabled());
    qzAWWCategorySelectionList* offered = popup->getGroupList();
    // The target starts at -1, so a group missing from the popup's list fails the check below
    // instead of ticking a wrong entry.
    int target = -1;
    for (int i = 0; i < offered->getItemCount(); ++i)
        if (auto* item = dynamic_cast<qzCategoryItem*>(offered->itemAt(i)))
            if (item->getGroup() == to)
                target = i;
    ASSERT_GE(target, 0);
    offered->setChecked(target, true);
    click(popup->getConfirmButton());
    // The popup's closing may leave events behind, so they are run before the window's state and
    // the stored members are checked.
    pump();
    EXPECT_TRUE(window->IsEnabled());
    EXPECT_EQ((std::vector<std::string>{"m1", "m3"}), gallerytest::storedMembers(from));
    EXPECT_EQ(std::vector<std::string>{"m2"}, gallerytest::storedMembers(to));
    EXPECT_EQ(2, row->viewCount());

    // The popup is open when the manager ends: it goes with the window and touches nothing the window freed.
    row->viewAt(0)->setSelected(true);
    bar->click(EBB_ADD_TO_FAV);
    ASSERT_TRUE(wxGetApp().getAddToFolderWindow());
    closeWindow();
    pump();
    EXPECT_EQ(nullptr, wxGetApp().getAddToFolderWindow());
    // Closing the manager without confirming changes nothing: both tiles are still stored in their
    // group.
    EXPECT_EQ((std::vector<std::string>{"m1", "m3"}), gallerytest::storedMembers(from));
}

TEST_F(GalleryWindow, TheCloseButtonEndsTheWindowAndTheCommandOpensANewOne)
{
    click(window->getCloseButton());
    pump();
    wxTheApp->ProcessIdle();
    // The fixture's own pointers refer to the closed window from here on, so the rest of the test
    // asks the application for the window each time.
    EXPECT_EQ(nullptr, wxGetApp().getManagerWindow());
    wxGetApp().process(gallerytest::showManagerCommand());
    ASSERT_TRUE(wxGetApp().getManagerWindow());
    EXPECT_TRUE(wxGetApp().getManagerWindow()->IsShown());
    EXPECT_EQ(wxSize(811, 620), wxGetApp().getManagerWindow()->GetSize());
}

}  // namespace
