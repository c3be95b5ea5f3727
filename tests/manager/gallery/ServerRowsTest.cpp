// The rows fed by the server: when they ask again, what a result does to their pages, the search page's
// address as the server receives it, and the tag links.
#include "manager/data/SearchAddress.h"
#include "manager/gallery/model/ServerListRow.h"
#include "manager/gallery/model/ServerListSchedule.h"
#include "manager/gallery/model/qzIManagerBrowser.h"
#include "manager/gallery/model/qzIPageView.h"
#include "manager/gallery/qzSearchTagView.h"
#include "tests/manager/gallery/model/PageAndBrowserFakes.h"
#include "share/CCfgFile.h"
#include "share/qzIView.h"
#include "share/qzNetwork.h"
#include "share/qzTagWidget.h"
#include "manager/gallery/model/GalleryApp.h"
#include "tests/manager/gallery/GalleryAppSupport.h"
#include "tests/support/HttpServer.h"
#include "toolkit/qzRenderer.h"
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <map>
#include <string>
#include <vector>

namespace {

// Starts the age at 1000 and then moves the clock at will. Asking whether the list is due changes
// nothing in the schedule, so the steps can jump ahead and back again.
TEST(ServerListSchedule, AsksWhenForcedNeverAskedFailedOrAfterAnHour)
{
    unsigned long long now = 1000;
    ServerListSchedule schedule;
    schedule.setClock([&] { return now; });
    EXPECT_TRUE(schedule.isDue(false));  // never asked
    schedule.onRequested(true);
    struct Step
    {
        unsigned long long at;
        bool force, due;
    };
    // An age of exactly MaxAgeMs is still fresh and one millisecond more is due. The last step
    // goes back to an age of 1000, where only force makes it due.
    for (const Step& step : std::vector<Step>{{1000, false, false},
                                              {1000 + ServerListSchedule::MaxAgeMs, false, false},
                                              {1001 + ServerListSchedule::MaxAgeMs, false, true},
                                              {2000, true, true}}) {
        now = step.at;
        EXPECT_EQ(step.due, schedule.isDue(step.force)) << step.at << " " << step.force;
    }
    // A request that did not restart the age (an equal one was still queued) keeps the old start.
    now = 5000;
    // Asked at 5000 without restarting the age. At 1001 + MaxAgeMs the age counted from 1000 is
    // MaxAgeMs + 1, so due; counted from 5000 it would be 3999 short of the limit.
    schedule.onRequested(false);
    now = 1001 + ServerListSchedule::MaxAgeMs;
    EXPECT_TRUE(schedule.isDue(false));
    schedule.onRequested(true);
    // The request just before restarted the age at the current time, so without the failure the
    // list would not be due.
    schedule.onFailed();
    EXPECT_TRUE(schedule.isDue(false));
}

// Leaves applyResult to the real base class and replaces what it works on. Dropping and building
// are merely counted, so the pages stay in place and their texts can be read after the call.
class FakeRow : public ServerListRow
{
public:
    bool isShown() override { return shown; }
    qzIManagerBrowser* getBrowser() override { return &browser; }
    int getPageCount() override { return static_cast<int>(pages.size()); }
    qzIPageView* getPage(int index) override { return &pages.at(index); }
    void dropPages() override { ++dropped; }
    void buildPages(qzIManagerBrowser*) override { ++built; }
    bool shown = true;
    // One page to begin with, the number at which a failure message is shown; a test resizes the
    // vector for other counts.
    std::vector<FakePage> pages = std::vector<FakePage>(1);
    FakeBrowser browser;
    int dropped = 0;
    int built = 0;
};

// Runs applyResult once per case on a fresh row and compares the calls it made on the row and on
// the browser.
TEST(ServerListRow, AResultShowsTheFailureKeepsUnchangedPagesAndRebuildsChangedOnes)
{
    struct Case
    {
        const char* what;
        bool success, changed, shown;
        int pages, currentPage;
        const char* text;
        int taken, dropped, built;
        std::vector<int> wentTo;
    };
    // A failure touches no pages even with changed set, and its text appears just when there is a
    // single page. A changed list on page 3 is taken out, dropped, built and turned back to page
    // 3; on page 0 there is nothing to turn back to. While another row is shown, the old pages are
    // dropped but none are built and the browser is left alone.
    const std::vector<Case> cases = {
        {"failure on one page", false, true, true, 1, 0, "failed", 0, 0, 0, {}},
        {"failure on two pages", false, true, true, 2, 0, "", 0, 0, 0, {}},
        {"unchanged", true, false, true, 1, 2, "", 0, 0, 0, {}},
        {"changed on page 3", true, true, true, 1, 3, "", 1, 1, 1, {3}},
        {"changed on the first page", true, true, true, 1, 0, "", 1, 1, 1, {}},
        {"changed while another row is shown", true, true, false, 1, 3, "", 0, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeRow row;
        row.shown = c.shown;
        row.pages.resize(c.pages);
        row.browser.current = c.currentPage;
        ServerListSchedule schedule;
        // Makes the schedule fresh, so that being due afterwards can only come from a failed
        // result.
        schedule.onRequested(true);
        row.applyResult(schedule, c.success, c.changed, "failed");
        EXPECT_EQ(c.text, row.pages[0].text.utf8_string());
        EXPECT_EQ(!c.success, schedule.isDue(false));
        EXPECT_EQ(c.taken, row.browser.taken);
        EXPECT_EQ(c.dropped, row.dropped);
        EXPECT_EQ(c.built, row.built);
        EXPECT_EQ(c.wentTo, row.browser.wentTo);
    }
}

// The search page's address, checked by the server that receives it.
class SearchAddressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.started()) << server.error();
        const std::wstring host = L"127.0.0.1:" + std::to_wstring(server.port());
        ASSERT_TRUE(CCfgFile::WriteValue(L"SERVER", L"Host", host.c_str()));
        // Answers for whatever query follows the path, so a wrongly built query still arrives and
        // can be inspected.
        server.routePrefix("GET", "/Widgets/search/", qztest::HttpReply::text(200, "results"));
    }
    // The query's fields as the server decodes them, in order.
    std::vector<std::pair<std::string, std::string>> fieldsReceived(const std::string& address)
    {
        // Forgets requests from earlier cases, so that the single one expected below belongs to
        // this address.
        server.clearRequests();
        qzNetwork network;
        network.init(false);
        EXPECT_EQ(200, network.httpGet(address.c_str())) << address;
        std::vector<std::pair<std::string, std::string>> fields;
        const std::vector<qztest::HttpRequest> requests = server.requests();
        // With no request or several there is nothing definite to split; the empty result then
        // fails the caller's check for two fields.
        if (requests.size() != 1)
            return fields;
        EXPECT_EQ("/Widgets/search/", requests[0].path);
        std::string query = requests[0].query;
        size_t start = 0;
        // The comparison includes the end so that an empty last field is counted: "a=1&" gives two
        // fields, and an empty query gives one empty field.
        while (start <= query.size()) {
            size_t end = query.find('&', start);
            if (end == std::string::npos)
                end = query.size();
            const std::string field = query.substr(start, end - start);
            const size_t equals = field.find('=');
            // Splitting comes before decoding. "value=x%26type%3dauthor" is therefore cut at its
            // one literal equals sign, and the escaped ampersand and equals sign become part of
            // the value.
            fields.emplace_back(decode(field.substr(0, equals)),
                                equals == std::string::npos ? std::string() : decode(field.substr(equals + 1)));
            start = end + 1;
        }
        return fields;
    }
    // Turns %26 into an ampersand and copies everything else. A plus sign stays a plus, so a space
    // sent as a plus would show up as a difference. A percent sign without two characters after it
    // is kept as it is.
    static std::string decode(const std::string& text)
    {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '%' && i + 2 < text.size()) {
                out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
                i += 2;
            } else {
                out.push_back(text[i]);
            }
        }
        return out;
    }

    qztest::HttpServer server;
};

TEST_F(SearchAddressTest, TheTypedTextIsOneValueWhateverItHolds)
{
    struct Case
    {
        const char* text;
        int kind;
        const char* sent;  // the query as the address holds it
        const char* kindName;
    };
    // Each text has something that could break the address: a raw ampersand would start a new
    // field, a hash sign would cut the query off, and %41 would arrive as the letter A if its
    // percent sign were not sent as %25. The kind 7 in the last case is none of the known ones and
    // falls back to tag.
    const std::vector<Case> cases = {
        {"", SearchAddress::KindTag, "value=&type=tag", "tag"},
        {"clock", SearchAddress::KindKeyword, "value=clock&type=keyword", "keyword"},
        {"\xE4\xB8\xAD", SearchAddress::KindTag, "value=%e4%b8%ad&type=tag", "tag"},
        {"a b", SearchAddress::KindAuthor, "value=a%20b&type=author", "author"},
        {"x&type=author", SearchAddress::KindTag, "value=x%26type%3dauthor&type=tag", "tag"},
        {"a#b", SearchAddress::KindTag, "value=a%23b&type=tag", "tag"},
        {"100%41+/../", SearchAddress::KindTag, "value=100%2541%2b%2f..%2f&type=tag", "tag"},
        {"\xE6\x97\xB6\xE9\x92\x9F clock", 7, "value=%e6%97%b6%e9%92%9f%20clock&type=tag", "tag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string address = SearchAddress::build(c.text, c.kind);
        // An exact comparison, so the escapes must have lower-case hex digits.
        EXPECT_EQ(server.url("/Widgets/search/?") + c.sent, address);
        const auto fields = fieldsReceived(address);
        ASSERT_EQ(2u, fields.size());
        EXPECT_EQ(std::make_pair(std::string("value"), std::string(c.text)), fields[0]);
        EXPECT_EQ(std::make_pair(std::string("type"), std::string(c.kindName)), fields[1]);
    }
    // Without a server there is no address to open.
    ASSERT_TRUE(CCfgFile::WriteValue(L"SERVER", L"Host", L""));
    EXPECT_EQ("", SearchAddress::build("clock", SearchAddress::KindTag));
}

class SearchTagView : public ::testing::Test
{
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "tags", wxPoint(0, 0), wxSize(300, 200)); }
    void TearDown() override
    {
        frame->Destroy();
        // wxWidgets deletes a destroyed frame later, from the event loop, so pending events are
        // run to let it go before the next test.
        gallerytest::runPendingEvents();
    }
    wxFrame* frame = nullptr;
};

TEST_F(SearchTagView, ATagIsDrawnInTheServersPixelSizeAndAMissingSizeKeepsTheDefault)
{
    AutoCleanComInterface<qzTagWidget> tag(galleryApp()->getLibrary().createNewTagWidget());
    ASSERT_TRUE(tag);
    tag->setName("clock");
    tag->setWidgetURL("http://tags.test/t/clock");
    // Positive sizes are used as given, while 0 and -3 both fall back to 10.
    for (const auto& size : std::vector<std::pair<int, int>>{{24, 24}, {9, 9}, {0, 10}, {-3, 10}}) {
        SCOPED_TRACE(size.first);
        tag->setHeight(size.first);
        FakeView view(0, tag.get());
        qzSearchTagView* link = new qzSearchTagView(nullptr, true, frame, wxID_ANY);
        // attachView takes over this reference: the view starts with one, has two while attached,
        // and is back to one after the link is gone.
        view.AddRef();
        link->attachView(&view);
        EXPECT_EQ(size.second, link->getTextFont().GetPixelSize().y);
        EXPECT_EQ("clock", link->getLabelText().utf8_string());
        EXPECT_EQ("http://tags.test/t/clock", link->getURL().utf8_string());
        EXPECT_EQ(tagViewSize(&view), link->GetSize());
        EXPECT_GT(link->GetSize().x, 0);
        EXPECT_EQ(&view, link->getView());
        EXPECT_EQ(2, view.refs);
        link->Destroy();
        // The link's reference is checked only after pending events have run, so a deletion that
        // was put off has happened by then.
        gallerytest::runPendingEvents();
        EXPECT_EQ(1, view.refs);
    }
    // A view without a tag has no text to measure and gets an empty size.
    FakeView empty(0);
    EXPECT_EQ(wxSize(0, 0), tagViewSize(&empty));
}

// Opens an address only if it has a web scheme, in capitals or not. Local files, script addresses
// and an empty text are refused before the launcher is called.
TEST_F(SearchTagView, OnlyWebAddressesAreOpened)
{
    std::vector<wxString> opened;
    qzBitmapLabelURLButton::setBrowserLauncher([&](const wxString& uri) { opened.push_back(uri); });
    EXPECT_TRUE(qzBitmapLabelURLButton::openWebAddress("HTTPS://tags.test/t/%e4%b8%ad"));
    for (const char* refused : {"file:///c:/windows/system32/calc.exe", "c:\\windows\\notepad.exe",
                                "javascript:alert(1)", ""})
        EXPECT_FALSE(qzBitmapLabelURLButton::openWebAddress(refused)) << refused;
    qzBitmapLabelURLButton::setBrowserLauncher({});
    // Exactly one address reached the launcher, with its capitals and escapes unchanged.
    EXPECT_EQ(std::vector<wxString>{"HTTPS://tags.test/t/%e4%b8%ad"}, opened);
}

}  // namespace
