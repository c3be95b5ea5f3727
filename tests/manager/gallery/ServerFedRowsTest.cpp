// The recommended and search rows over the group rows, pages and tiles they build on: the recommendation
// list fetched from the local server and shown, asked again only when due, and the tag cloud, the search
// bar and the refused changes of the search row.
#include "manager/gallery/model/GalleryApp.h"
#include "manager/data/ManagerEventSink.h"
#include "manager/data/SearchAddress.h"
#include "manager/gallery/model/ServerListRow.h"
#include "manager/gallery/model/qzIPageView.h"
#include "manager/gallery/qzRecommandMenuItem.h"
#include "manager/gallery/qzRecommandWidgetView.h"
#include "manager/app/qzResultHandlers.h"
#include "manager/gallery/qzSearchMenuItem.h"
#include "manager/gallery/qzSearchTagView.h"
#include "manager/data/qzShowTagListEvent.h"
#include "manager/data/qzShowWidgetListEvent.h"
#include "manager/gallery/qzManagerWidgetBrowser.h"
#include "manager/gallery/model/qzPageItemMatchAnyStr.h"
#include "share/CCfgFile.h"
#include "share/qzIView.h"
#include "share/qzLibrary.h"
#include "tests/manager/gallery/GalleryAppSupport.h"
#include "tests/manager/gallery/model/PageAndBrowserFakes.h"
#include "tests/support/HttpServer.h"
#include "tests/support/WaitFor.h"
#include "toolkit/ToBeImplementedException.h"
#include "toolkit/qzBitmapLabelButton.h"
#include "toolkit/qzBitmapLabelURLButton.h"
#include "toolkit/qzBmpBlendWindow.h"
#include "toolkit/qzCombobox.h"
#include "toolkit/qzMargins.h"
#include "toolkit/qzStaticText.h"
#include "toolkit/qzTextCtrl.h"
#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <memory>
#include <vector>

namespace {

::testing::Environment* const galleryEnvironment =
    ::testing::AddGlobalTestEnvironment(new gallerytest::GalleryAppEnvironment(ELR_MANAGER));

// The browser's window is a real layered window the pages are made in.
class WindowBrowser : public FakeBrowser
{
public:
    explicit WindowBrowser(qzBmpBlendWindow* window) : m_window(window) {}
    qzITransObject* getTransObject() override { return m_window; }
    wxWindow* getWindow() override { return m_window; }

private:
    // Borrowed: the fixture creates the window and destroys it in TearDown.
    qzBmpBlendWindow* m_window;
};

// Looks at direct children only, in their order in the window. The cast also accepts classes
// derived from Control, so a result may hold more than the one control a test is after.
template <class Control> std::vector<Control*> childrenOf(wxWindow* window)
{
    std::vector<Control*> found;
    for (wxWindow* child : window->GetChildren())
        if (Control* control = dynamic_cast<Control*>(child))
            found.push_back(control);
    return found;
}

// Stands in for the application around one row. It is an event handler itself so that
// ManagerEventSink can deliver to it: a reply from the local server arrives here as an event, goes
// to the result handlers, and comes back through their callback to the row with the event's id.
// Tests store the row they make in row, which TearDown destroys.
class ServerFedRows : public ::testing::Test, public wxEvtHandler
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.started()) << server.error();
        // The port is known only once the server runs, so the configured host is written anew for
        // each test, before any row can send a request.
        const std::wstring host = L"127.0.0.1:" + std::to_wstring(server.port());
        ASSERT_TRUE(CCfgFile::WriteValue(L"SERVER", L"Host", host.c_str()));
        menuWindow = new qzBmpBlendWindow(nullptr, wxID_ANY, "menu", wxPoint(0, 0), wxSize(160, 400), 0);
        browserWindow = new qzBmpBlendWindow(nullptr, wxID_ANY, "browser", wxPoint(160, 0), wxSize(800, 450), 0);
        browser.reset(new WindowBrowser(browserWindow));
        // The application's part: the results go into the library, then to the row of the event's id.
        Bind(qzEVT_SHOW_RECOMMEND_LIST, [this](qzShowWidgetListEvent& event) { handlers->onRecommendList(event); });
        Bind(qzEVT_SHOW_TAG_LIST, [this](qzShowTagListEvent& event) { handlers->onTagList(event); });
        handlers.reset(new qzResultHandlers(library(), galleryApp()->getImageManager(), [this](int id, wxEvent& event) {
            // The search is limited to the menu window's descendants. If no window there has the
            // id, for instance because the row has gone, the event is dropped.
            if (wxWindow* row = wxWindow::FindWindowById(id, menuWindow))
                row->GetEventHandler()->ProcessEvent(event);
        }));
        // Comes last because the bound functions use handlers, which must exist before the first
        // event arrives.
        ManagerEventSink::setTarget(this);
    }
    void TearDown() override
    {
        // Delivery stops first, so that no result reaches the fixture while its windows are being
        // taken down.
        ManagerEventSink::setTarget(nullptr);
        // The row goes before both windows: it sits in the menu window, and its pages were made in
        // the browser window.
        if (row)
            row->destroyItem();
        browserWindow->Destroy();
        menuWindow->Destroy();
        gallerytest::runPendingEvents();
    }
    static qzLibrary& library() { return galleryApp()->getLibrary(); }
    bool waitUntil(const std::function<bool()>& condition)
    {
        // Results arrive as events, so they must be processed while waiting; a plain sleep would
        // leave the condition as it was until the limit ran out.
        return qztest::waitForPumping([&] {
            wxTheApp->ProcessPendingEvents();
            return condition();
        }, 30000);
    }
    // A row without pages gives an empty text, so a comparison fails instead of following a null
    // page.
    wxString pageText() { return row->pageAt(0) ? row->pageAt(0)->getEmptyText() : wxString(); }

    qztest::HttpServer server;
    qzBmpBlendWindow* menuWindow = nullptr;
    qzBmpBlendWindow* browserWindow = nullptr;
    std::unique_ptr<WindowBrowser> browser;
    std::unique_ptr<qzResultHandlers> handlers;
    qzNavMenuItem* row = nullptr;
};

// Two widgets as the server would send them. The embed code is escaped so that its markup stays
// text inside the XML, and the second title is given as UTF-8 bytes to check that non-ASCII text
// comes through unchanged.
const char RecommendList[] =
    "<recommand_list>"
    "<widget><widgetId>41</widgetId><title>Clock</title><description>Shows the time</description>"
    "<widgetURL>http://site.test/w/41</widgetURL><embedCode>&lt;embed src=\"c\"&gt;</embedCode></widget>"
    "<widget><widgetId>42</widgetId><title>\xE5\xA4\xA9\xE6\xB0\x94</title><description>Rain or sun</description>"
    "<widgetURL>http://site.test/w/42</widgetURL><embedCode>&lt;embed src=\"w\"&gt;</embedCode></widget>"
    "</recommand_list>";

// Follows one row through its life with a clock the test moves by hand: first activation, a second
// one too early, one after the age limit, then a failed reply and an empty one. The server's
// request count tells whether a request was really sent.
TEST_F(ServerFedRows, TheRecommendationListIsFetchedShownAndAskedForAgainOnlyWhenDue)
{
    server.route("GET", "/rec", qztest::HttpReply::text(200, RecommendList, "text/xml"));
    qzRecommandMenuItem* recommended =
        new qzRecommandMenuItem(menuWindow, true, menuWindow, wxID_ANY, wxNullBitmap);
    row = recommended;
    recommended->setGroup(library().getSystemWidgetGroup(ESWGT_RECOMMENDED));
    unsigned long long now = 0;
    // The schedule reads this variable instead of real time, so an hour passes by assignment.
    recommended->getSchedule().setClock([&] { return now; });

    recommended->onToggledOn(browser.get());
    EXPECT_TRUE(recommended->isRequestRunning());
    ASSERT_EQ(1, recommended->pageCount());
    // Either waiting text is accepted, so the test does not depend on which of the two the row
    // picked.
    EXPECT_TRUE(pageText() == ServerListRow::waitingText(true) || pageText() == ServerListRow::waitingText(false));
    ASSERT_TRUE(waitUntil([&] { return !recommended->isRequestRunning(); }));

    ASSERT_EQ(2, recommended->viewCount());
    auto* first = dynamic_cast<qzRecommandWidgetView*>(recommended->viewAt(0));
    auto* second = dynamic_cast<qzRecommandWidgetView*>(recommended->viewAt(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ("Clock", first->getTitleLink()->getLabelText().utf8_string());
    EXPECT_EQ("http://site.test/w/41", first->getTitleLink()->getURL().utf8_string());
    EXPECT_EQ("Shows the time", first->getDescriptionText()->GetLabel().utf8_string());
    EXPECT_EQ("\xE5\xA4\xA9\xE6\xB0\x94", second->getTitleLink()->getLabelText().utf8_string());
    EXPECT_EQ(1u, server.requestCount());

    // Within the hour nothing is asked; after it, or when the user forces it, a request starts.
    recommended->onToggledOn(browser.get());
    // The clock still reads 0, the time of the first request, so the list counts as fresh.
    EXPECT_FALSE(recommended->isRequestRunning());
    // One past the limit, because an age of exactly MaxAgeMs is not yet due.
    now = ServerListSchedule::MaxAgeMs + 1;
    recommended->onToggledOn(browser.get());
    EXPECT_TRUE(recommended->isRequestRunning());
    // Even a forced reload is ignored while a request is running. If it were queued or sent, the
    // count below would be 3 instead of 2.
    recommended->reloadFromServer(true);  // one at a time
    ASSERT_TRUE(waitUntil([&] { return !recommended->isRequestRunning(); }));
    EXPECT_EQ(2u, server.requestCount());
    EXPECT_EQ(2, recommended->viewCount());  // the same list: the pages stay

    // A failure keeps the tiles and lets the next activation ask again.
    server.route("GET", "/rec", qztest::HttpReply::text(500, "down"));
    recommended->reloadFromServer(true);
    ASSERT_TRUE(waitUntil([&] { return !recommended->isRequestRunning(); }));
    EXPECT_EQ(2, recommended->viewCount());
    // The message is set on the first page although that page still has its two tiles.
    EXPECT_EQ(wxString(L"获取widget信息失败，请稍候再试!"), pageText());
    // The clock has not moved since the last request, so it is the failure, not the age, that
    // makes the list due.
    EXPECT_TRUE(recommended->getSchedule().isDue(false));

    // An empty list still ends the request.
    server.route("GET", "/rec", qztest::HttpReply::text(200, "<recommand_list/>", "text/xml"));
    recommended->reloadFromServer(true);
    ASSERT_TRUE(waitUntil([&] { return !recommended->isRequestRunning(); }));
    // The two earlier tiles stay: an empty reply does not clear the row.
    EXPECT_EQ(2, recommended->viewCount());
}

// The tiles of the browser's displayed pages.
int shownTiles(qzManagerWidgetBrowser& browser)
{
    // Adds up the tiles over the displayed pages; a listed page that is not a qzIPageView adds
    // nothing.
    int tiles = 0;
    for (int p = 0; p < browser.displayedPageCount(); ++p)
        if (auto* page = dynamic_cast<qzIPageView*>(browser.listPageAt(p)))
            tiles += page->viewCount();
    return tiles;
}

// Uses the real browser, since the filtering under test is done there and not in the row. The row
// keeps its full set of views throughout, while the browser displays just the matching ones.
TEST_F(ServerFedRows, AChangedListArrivingDuringASearchIsSearchedAgain)
{
    server.route("GET", "/rec", qztest::HttpReply::text(200, RecommendList, "text/xml"));
    auto* real = new qzManagerWidgetBrowser(browserWindow, true, browserWindow, wxID_ANY, wxPoint(10, 10),
                                            wxSize(620, 420));
    qzRecommandMenuItem* recommended =
        new qzRecommandMenuItem(menuWindow, true, menuWindow, wxID_ANY, wxNullBitmap);
    row = recommended;
    recommended->setGroup(library().getSystemWidgetGroup(ESWGT_RECOMMENDED));
    recommended->onToggledOn(real);
    ASSERT_TRUE(waitUntil([&] { return !recommended->isRequestRunning(); }));
    ASSERT_EQ(2, recommended->viewCount());
    // The lower-case text finds the title "Clock", so letter case does not matter. One of the two
    // widgets matches.
    real->applyMatch(new qzPageItemMatchAnyStr(wxT("clock")));
    ASSERT_EQ(1, shownTiles(*real));

    // The same list with a third widget placed before the closing tag. Its title also contains the
    // searched word, so the number of matches changes along with the list.
    const std::string changed = std::string(RecommendList).insert(
        std::string(RecommendList).find("</recommand_list>"),
        "<widget><widgetId>43</widgetId><title>Alarm clock</title><description>Rings</description>"
        "<widgetURL>http://site.test/w/43</widgetURL><embedCode>&lt;embed src=\"a\"&gt;</embedCode></widget>");
    server.route("GET", "/rec", qztest::HttpReply::text(200, changed, "text/xml"));
    recommended->reloadFromServer(true);
    ASSERT_TRUE(waitUntil([&] { return !recommended->isRequestRunning(); }));
    ASSERT_EQ(3, recommended->viewCount());
    EXPECT_TRUE(real->hasMatch());
    // Clock and Alarm clock match and the weather widget does not. Had the rebuilt pages been
    // shown without searching them again, this would be 3.
    EXPECT_EQ(2, shownTiles(*real));
    real->clearMatch();
    EXPECT_EQ(3, shownTiles(*real));
    _qzPageSet taken;
    // Takes the pages out of the browser before TearDown destroys the row they belong to, so the
    // browser does not go on displaying them.
    real->takePages(taken);
}

// Starts each test with the search row already switched on, so its waiting page and search bar
// exist before the test body runs.
class ServerFedSearchRow : public ServerFedRows
{
protected:
    void SetUp() override
    {
        // The base creates the windows, handlers and browser that the row is built with, so it has
        // to run first.
        ServerFedRows::SetUp();
        search = new qzSearchMenuItem(menuWindow, true, menuWindow, wxID_ANY, wxNullBitmap);
        row = search;
        search->setGroup(library().getSystemWidgetGroup(ESWGT_TAGS));
        search->onToggledOn(browser.get());
    }
    // Feeds a tag list straight to the result handlers, without the server. The event carries the
    // row's id, by which the handlers' callback finds the row, and the row is up to date when this
    // returns. Records are numbered from 1, in the order given.
    void applyCloud(bool success, const std::vector<std::pair<const char*, unsigned>>& tags)
    {
        qzShowTagListEvent event(qzEVT_SHOW_TAG_LIST, search->GetId());
        event.setSuccess(success);
        unsigned id = 1;
        for (const auto& tag : tags) {
            _qzTagWidgetDataRecord record;
            record.id = id++;
            record.name = wxString::FromUTF8(tag.first);
            record.href = wxString::FromUTF8((std::string("http://tags.test/t/") + tag.first).c_str());
            record.fontsize = tag.second;
            event.getTagList()->push_back(record);
        }
        handlers->onTagList(event);
    }
    qzSearchMenuItem* search = nullptr;
};

TEST_F(ServerFedSearchRow, TheTagCloudBecomesLinksInTheServersSizesAndAFailureSaysSo)
{
    EXPECT_EQ(70, search->getPageLayout().top);
    ASSERT_EQ(1, search->pageCount());
    EXPECT_TRUE(pageText() == ServerListRow::waitingText(true) || pageText() == ServerListRow::waitingText(false));

    // The first tag asks for 24 pixels and gets them; the second gives 0, which counts as no size
    // and ends up at 10.
    applyCloud(true, {{"clock", 24}, {"\xE5\xA4\xA9\xE6\xB0\x94", 0}});
    ASSERT_EQ(2, search->viewCount());
    auto* clock = dynamic_cast<qzSearchTagView*>(search->viewAt(0));
    auto* weather = dynamic_cast<qzSearchTagView*>(search->viewAt(1));
    ASSERT_TRUE(clock && weather);
    EXPECT_EQ("clock", clock->getLabelText().utf8_string());
    EXPECT_EQ(24, clock->getTextFont().GetPixelSize().y);
    EXPECT_EQ(10, weather->getTextFont().GetPixelSize().y);
    EXPECT_EQ(1, search->pageCount());  // the search page takes the whole cloud

    applyCloud(false, {});
    EXPECT_EQ(wxString(L"获取widget标签失败，请稍候再试！"), pageText());
    // As with the recommendations, a failed reply makes the list due again at once, without force
    // and without waiting for its age.
    EXPECT_TRUE(search->getSchedule().isDue(false));
}

TEST_F(ServerFedSearchRow, SearchingOpensTheSitesPageForTheTextAndEmptiesTheBox)
{
    std::vector<wxString> opened;
    // Collects the addresses instead of starting a web browser.
    qzBitmapLabelURLButton::setBrowserLauncher([&](const wxString& uri) { opened.push_back(uri); });
    const auto boxes = childrenOf<qzTextCtrl>(browserWindow);
    const auto choices = childrenOf<qzCombobox>(browserWindow);
    qzBitmapLabelButton* button = nullptr;
    // Type alone does not single out the search button, so it is found by its place in the bar.
    // Moving the button there means changing this point too, or the assertion on it below fails.
    for (qzBitmapLabelButton* candidate : childrenOf<qzBitmapLabelButton>(browserWindow))
        if (candidate->GetPosition() == wxPoint(542, 9))
            button = candidate;
    ASSERT_EQ(1u, boxes.size());
    ASSERT_EQ(1u, choices.size());
    ASSERT_TRUE(button);
    EXPECT_EQ(SearchAddress::KindTag, choices[0]->GetSelection());

    // Put into the address as it stands, this text would end the value at the ampersand and add a
    // second type field. The space and the UTF-8 bytes need escaping as well.
    const std::string typed = "x&type=author \xE4\xB8\xAD";
    boxes[0]->getTextCtrl()->SetValue(wxString::FromUTF8(typed.c_str()));
    choices[0]->SetSelection(SearchAddress::KindKeyword);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    // The launcher is shared by all these buttons and refers to a local vector, so it is reset
    // before the vector goes out of scope.
    qzBitmapLabelURLButton::setBrowserLauncher({});

    ASSERT_EQ(1u, opened.size());
    // Expects the same address the builder makes from the typed text and the chosen kind, so this
    // checks that the box and the choice are both passed on.
    EXPECT_EQ(SearchAddress::build(typed, SearchAddress::KindKeyword), opened[0].utf8_string());
    EXPECT_TRUE(boxes[0]->getTextCtrl()->GetValue().empty());

    search->onToggledOff(browser.get(), nullptr, 0);
    // Switching the row off hides the box but does not destroy it, which is why it can still be
    // asked.
    EXPECT_FALSE(boxes[0]->IsShown());
}

TEST_F(ServerFedSearchRow, OnlyAppendsReachTheTagPageAndShownTagsCannotBeRemovedOneByOne)
{
    applyCloud(true, {{"clock", 12}, {"rain", 12}});
    ASSERT_EQ(2, search->viewCount());
    qzIView* shown = search->viewAt(0)->getView();
    ASSERT_TRUE(shown);

    shown->AddRef();
    // Position 0 would put the view before the others; -1, used at the end of the test, is the
    // position that is accepted.
    EXPECT_THROW(search->insertView(shown, 0), ToBeImplementedException);
    std::vector<qzIView*> views = {shown};
    EXPECT_THROW(search->insertViews(views, nullptr), ToBeImplementedException);
    EXPECT_THROW(search->removeView(shown), ToBeImplementedException);
    EXPECT_THROW(search->removeViews(views), ToBeImplementedException);
    EXPECT_THROW(search->removePageAt(0), ToBeImplementedException);
    // The refused calls must leave the page as it was, with both tags.
    EXPECT_EQ(2, search->viewCount());

    // A view the page does not show has nothing to refuse.
    FakeView stranger(7);
    EXPECT_FALSE(search->removeView(&stranger));
    std::vector<qzIView*> strangers = {&stranger};
    // A list holding none of the page's views counts as done and gives true, whereas removeView
    // gives false for the same single view.
    EXPECT_TRUE(search->removeViews(strangers));

    shown->AddRef();
    // The view is already on the page and is still accepted: an append does not look for
    // duplicates, so the count goes from 2 to 3.
    EXPECT_TRUE(search->insertView(shown, -1));
    EXPECT_EQ(3, search->viewCount());
}

}  // namespace
