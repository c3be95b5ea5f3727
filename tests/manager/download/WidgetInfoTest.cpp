// Widget descriptions: the reply format, writing a record into a library widget, and the task against the
// local server with its failures.
#include "manager/data/ManagerEventSink.h"
#include "manager/download/qzDownloadManager.h"
#include "manager/download/qzDownloadWidgetInfoTask.h"
#include "manager/data/qzRecommandWidgetData.h"
#include "manager/download/qzWidgetPackDownloadedEvent.h"
#include "share/qzEmbedWidget.h"
#include "share/qzLibrary.h"
#include "tests/support/HttpServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"
#include "tests/support_wx/WxEnvironment.h"
#include <gtest/gtest.h>
#include <wx/app.h>
#include <vector>

namespace {

::testing::Environment* const wxEnvironment = ::testing::AddGlobalTestEnvironment(new qztest::WxEnvironment);

// Success and the record are separate results: an empty root still parses, but leaves the record
// pointer null. The table therefore gives both for every body, including replies that are cut
// short, are not XML or have a foreign root.
TEST(WidgetInfoReply, RootsWidgetsAndPacksDecideTheResult)
{
    // A null title means that the record pointer must be empty after the call, whether the parse
    // succeeded or failed.
    struct Case { const char* body; bool ok; const char* title; };
    // With two widgets under one root the later one wins, so the second body yields "Second" and
    // the element between them is skipped. A wallpaper or a pack fails the whole reply, even when
    // a good widget stands before or after it.
    const std::vector<Case> cases = {
        {"<widget><title>One</title></widget>", true, "One"},
        {"<qz><widget><title>First</title></widget><other/><widget><title>Second</title></widget></qz>", true,
         "Second"},
        {"<qz><widget><title><![CDATA[<b>Clock</b> & more]]></title></widget></qz>", true, "<b>Clock</b> & more"},
        {"<qz/>", true, nullptr},
        {"<qz><info>x</info></qz>", true, nullptr},
        {"<qz><widget><title>A</title></widget><wallpaper/></qz>", false, nullptr},
        {"<qz><widgetPack/><widget/></qz>", false, nullptr},
        {"<qz><wallpaperPack/></qz>", false, nullptr},
        {"<html><body>502 Bad Gateway</body></html>", false, nullptr},
        {"<qz><widget><title>cut", false, nullptr},
        {"", false, nullptr},
        {"\x89PNG garbage", false, nullptr},
    };
    for (const Case& c : cases) {
        // The pointer starts out filled, so the check for an empty record proves that the parser
        // resets it and does not merely leave it alone.
        qzRecommandWidgetDataPtr record = std::make_shared<_qzRecommandWidgetData>();
        EXPECT_EQ(c.ok, parseWidgetInfoReply(c.body, record)) << c.body;
        EXPECT_EQ(c.title != nullptr, static_cast<bool>(record)) << c.body;
        // The expectations above do not stop the test when they fail, so the record is checked
        // again before it is dereferenced.
        if (c.title && record)
            EXPECT_EQ(wxString::FromUTF8(c.title), record->title) << c.body;
    }
}

// Text that is not wholly a number counts as 0 instead of being read up to the first bad
// character, so "300px" never becomes 300. A leading plus or minus sign is allowed.
TEST(WidgetInfoReply, NumbersPassOnlyAsOptionallySignedDigits)
{
    qzRecommandWidgetDataPtr record;
    // The width appears twice on purpose: the rejected "300px" must not keep the following "+300"
    // from being taken. The empty height ends as 0, and the unknown element must not disturb its
    // neighbours.
    ASSERT_TRUE(parseWidgetInfoReply(
        "<widget><widgetId>12345</widgetId><version>+3</version><width>300px</width><width>+300</width>"
        "<height></height><visited>-7</visited><description>D</description><thumbnail>http://s/t.png</thumbnail>"
        "<tags>a b</tags><embedCode><![CDATA[<embed src=\"x\">]]></embedCode><widgetURL>http://s/w</widgetURL>"
        "<unknown>9</unknown><title>\xE6\x97\xB6\xE9\x92\x9F</title></widget>", record));
    ASSERT_TRUE(record);
    EXPECT_EQ(12345u, record->widgetId);
    EXPECT_EQ(3u, record->version);
    EXPECT_EQ(300, record->width);
    EXPECT_EQ(0, record->height);
    EXPECT_EQ(-7, record->visited);
    EXPECT_EQ("D", record->description);
    EXPECT_EQ("http://s/t.png", record->thumbnail);
    EXPECT_EQ("a b", record->tags);
    EXPECT_EQ("<embed src=\"x\">", record->embedCode);
    EXPECT_EQ("http://s/w", record->widgetURL);
    // The title is given as escaped UTF-8 bytes and decoded explicitly on the expected side, so
    // the result does not depend on the source encoding or the locale of the machine.
    EXPECT_EQ(wxString::FromUTF8("\xE6\x97\xB6\xE9\x92\x9F"), record->title);

    // The record still holds width 300 from the first reply. Expecting 0 shows that a rejected
    // number does not let a value from an earlier parse through. "12a" covers digits followed by a
    // letter, which must not be read as 12.
    ASSERT_TRUE(parseWidgetInfoReply("<widget><width>300px</width><height>12a</height></widget>", record));
    EXPECT_EQ(0, record->width);
    EXPECT_EQ(0, record->height);
}

// Gives each test a library and one widget with known local values to compare against. Members are
// destroyed in reverse order, so the widget goes before the library and the library before the
// environment; keep the declarations in this order.
class WidgetInfoLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // the library and the widget without checking them again.
        ASSERT_TRUE(library.initialize(ELR_DESKTOP));
        widget.attach(library.createNewEmbedWidget());
        ASSERT_TRUE(widget);
        widget->setName("Local");
        widget->setEmbedCode("<embed src=\"old\">");
        widget->setWidth(100);
        widget->setHeight(50);
        widget->setThumbnailURL("http://s/old.png");
        // Starts as true so that a test can see the flag drop when a record brings another
        // thumbnail address.
        widget->setDownloadedThumbnail(true);
    }
    // Only the thumbnail is filled in, because it is compared even when all three flags are false.
    // An empty address there would count as a difference and spoil the "nothing changed" case.
    _qzRecommandWidgetData sameAsWidget()
    {
        _qzRecommandWidgetData record;
        record.thumbnail = "http://s/old.png";
        return record;
    }

    qztest::TestEnvironment env;
    qzLibrary library;
    AutoCleanComInterface<qzEmbedWidget> widget;
};

// The steps build on each other: the same widget and record are used throughout, and each call
// starts from what the one before left behind. The return value tells whether anything was written
// to the widget.
TEST_F(WidgetInfoLibrary, ApplyWritesOnlyDifferencesAndOnlyWhatTheFlagsAllow)
{
    _qzRecommandWidgetData record = sameAsWidget();
    EXPECT_FALSE(record.applyToWidget(widget.get(), false, false, false));
    EXPECT_TRUE(widget->isDownloadedThumbnail());

    // These four values differ from the widget's, but with all flags false they are neither
    // written nor reported as a change.
    record.title = "Server";
    record.embedCode = "<embed src=\"new\">";
    record.width = 300;
    record.height = 200;
    EXPECT_FALSE(record.applyToWidget(widget.get(), false, false, false));
    EXPECT_EQ("Local", widget->getName().str());
    EXPECT_EQ("<embed src=\"old\">", widget->getCode(false).str());
    EXPECT_EQ(100, widget->getWidth());
    EXPECT_EQ(50, widget->getHeight());

    // The thumbnail address is not held back by the flags. Writing a new one also clears the
    // downloaded mark, since the picture fetched earlier belongs to the old address.
    record.thumbnail = "http://s/new.png";
    EXPECT_TRUE(record.applyToWidget(widget.get(), false, false, false));
    EXPECT_FALSE(widget->isDownloadedThumbnail());
    EXPECT_EQ("http://s/new.png", widget->getThumbnailURL().str());

    record.widgetId = 77;
    record.version = 2;
    record.description = "About";
    record.widgetURL = "http://s/w/77";
    // With all flags true the values held back before are now written, along with the server id,
    // version, description and page address set just above.
    EXPECT_TRUE(record.applyToWidget(widget.get(), true, true, true));
    EXPECT_EQ("Server", widget->getName().str());
    EXPECT_EQ("<embed src=\"new\">", widget->getCode(false).str());
    EXPECT_EQ(300, widget->getWidth());
    EXPECT_EQ(200, widget->getHeight());
    EXPECT_EQ(77u, widget->getServerWidgetID());
    EXPECT_EQ(2u, widget->getVersion());
    EXPECT_EQ("About", widget->getDescription().str());
    EXPECT_EQ("http://s/w/77", widget->getWidgetURL().str());
    // Applying the same record again finds no difference left, so it must return false. This would
    // catch a field that is written but compared against something else.
    EXPECT_FALSE(record.applyToWidget(widget.get(), true, true, true));
}

// Collects the description events the tasks post.
class ResultCollector : public wxEvtHandler
{
public:
    // The collector makes itself the target of the event sink for as long as it lives, so one
    // collector at a time can receive events.
    ResultCollector()
    {
        // The event passed to a handler does not outlive its dispatch, so a clone is stored. Clone
        // returns the base wxEvent type, hence the cast.
        Bind(qzEVT_WIDGET_PACK_DOWNLOADED, [this](qzWidgetPackDownloadedEvent& event) {
            events.emplace_back(static_cast<qzWidgetPackDownloadedEvent*>(event.Clone()));
        });
        ManagerEventSink::setTarget(this);
    }
    // The sink must not keep a pointer to a destroyed handler, so the target is cleared here.
    ~ResultCollector() override { ManagerEventSink::setTarget(nullptr); }
    std::vector<std::unique_ptr<qzWidgetPackDownloadedEvent>> events;
};

// Runs real tasks through a download manager against the local server. The manager is declared
// last and so destroyed first, while the server and the collector that its tasks deal with still
// exist.
class WidgetInfoTask : public ::testing::Test
{
protected:
    WidgetInfoTask()
    {
        qzDownloadSettings settings;
        // A single worker takes the tasks one after another, which keeps the order of requests
        // predictable.
        settings.workerCount = 1;
        // Short enough that the hanging reply fails long before the 30000 given to the waits
        // below.
        settings.receiveTimeoutMs = 1500;
        manager.reset(new qzDownloadManager(settings));
    }
    void SetUp() override { ASSERT_TRUE(server.started()) << server.error(); }
    std::string url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(server.port()) + path; }
    // The address and the event id are set before addTask, because a worker may start on the task
    // as soon as the manager has it. A database id of 0 stands for a download from a link, other
    // ids for the refresh of a stored widget.
    void run(const std::string& path, int widgetDatabaseId, int eventId = -1)
    {
        qzDownloadWidgetInfoTask* task = new qzDownloadWidgetInfoTask(widgetDatabaseId);
        task->setURL(url(path));
        task->setEventId(eventId);
        manager->addTask(-1, task, false);
    }
    // The count is the total since the fixture was built, not the number of new events. No main
    // loop runs here, so the condition itself dispatches the pending events; without that the
    // collector would stay empty.
    bool waitForEvents(size_t count)
    {
        return qztest::waitForPumping([&] {
            wxTheApp->ProcessPendingEvents();
            return collector.events.size() >= count;
        }, 30000);
    }
    // Lets every request finish and its (possible) event arrive.
    void settle(size_t requests)
    {
        // The wait has two stages: first the server must have seen the requests, then the manager
        // must have nothing running or pending. This is how a test can tell that an event is not
        // coming, which waiting for events alone cannot show.
        ASSERT_TRUE(server.waitForRequests(requests, 30000));
        ASSERT_TRUE(qztest::waitForPumping([&] {
            wxTheApp->ProcessPendingEvents();
            return manager->getRunningCount() == 0 && manager->getPendingCount() == 0;
        }, 30000));
        // A task may post its event after the last dispatch in the loop but before the counts
        // reach zero, so one more round is needed to deliver it.
        wxTheApp->ProcessPendingEvents();
    }

    qztest::TestEnvironment env;
    qztest::HttpServer server;
    ResultCollector collector;
    std::unique_ptr<qzDownloadManager> manager;
};

// A download from a link must report its end in every case, failures included, with the id and
// address it was started with.
TEST_F(WidgetInfoTask, LinkDownloadsPostTheirRecordOrAClearFailure)
{
    server.route("GET", "/qz/good", qztest::HttpReply::text(200, "<qz><widget><title>Good</title></widget></qz>",
                                                            "text/xml"));
    server.route("GET", "/qz/empty", qztest::HttpReply::text(200, "<qz/>", "text/xml"));
    server.route("GET", "/qz/bad", qztest::HttpReply::text(200, "<qz><widget>", "text/xml"));
    // The body alone would parse as a widget, so this route shows that the status code decides
    // before the content does.
    server.route("GET", "/qz/error", qztest::HttpReply::text(500, "<qz><widget/></qz>", "text/xml"));
    qztest::HttpReply hanging;
    hanging.hang = true;
    server.route("GET", "/qz/hang", hanging);
    struct Case { const char* path; bool success; bool record; };
    // No route is set up for the last path, which gives the case of an address unknown to the
    // server. The second row is a success that carries no record.
    const std::vector<Case> cases = {
        {"/qz/good", true, true},   {"/qz/empty", true, false},   {"/qz/bad", false, false},
        {"/qz/error", false, false}, {"/qz/hang", false, false}, {"/qz/missing", false, false},
    };
    // Each download is awaited before the next one starts, so event i belongs to case i. The ids
    // differ as well: the third case, i = 2, must come back with 502.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        run(cases[i].path, 0, 500 + static_cast<int>(i));
        // This has to be fatal, since the next line indexes the collected events.
        ASSERT_TRUE(waitForEvents(i + 1));
        const qzWidgetPackDownloadedEvent& event = *collector.events[i];
        EXPECT_EQ(500 + static_cast<int>(i), event.GetId());
        EXPECT_EQ(cases[i].success, event.isSuccess());
        EXPECT_EQ(cases[i].record, static_cast<bool>(event.getWidgetData()));
        EXPECT_EQ(0, event.getWidgetDatabaseID());
        ASSERT_TRUE(event.getTask());
        EXPECT_EQ(url(cases[i].path), event.getTask()->getURL());
    }
    EXPECT_EQ("Good", collector.events[0]->getWidgetData()->title);
}

// Unlike a link download, a refresh of a stored widget fails silently. Both tasks run, yet the
// single event must carry id 32, that of the one that succeeded.
TEST_F(WidgetInfoTask, AFailedRefreshPostsNothingAndIsNotRetried)
{
    server.route("GET", "/wid/1", qztest::HttpReply::text(404, "no"));
    server.route("GET", "/wid/2", qztest::HttpReply::text(200, "<widget><version>4</version></widget>"));
    run("/wid/1", 31);
    run("/wid/2", 32);
    settle(2);
    ASSERT_EQ(1u, collector.events.size());
    EXPECT_EQ(32, collector.events[0]->getWidgetDatabaseID());
    EXPECT_EQ(4u, collector.events[0]->getWidgetData()->version);
    // Nothing parked and exactly two requests at the server together show that the 404 was not
    // queued for another attempt.
    EXPECT_EQ(0u, manager->getParkedCount());
    EXPECT_EQ(2u, server.requests().size());
}

// No collector exists in this test, and those of earlier tests cleared the target when they were
// destroyed, so post must report false.
TEST(ManagerEventSink, PostsWithoutATargetAreDropped)
{
    EXPECT_FALSE(ManagerEventSink::post(new qzWidgetPackDownloadedEvent()));
}

}  // namespace
