// The tag cloud and the recommendation list: their replies, the look-ups in the library, and the requests
// against the local server.
#include "manager/data/ManagerEventSink.h"
#include "manager/download/qzDownloadManager.h"
#include "manager/download/qzDownloadTagListTask.h"
#include "manager/download/qzGetRecListThread.h"
#include "manager/data/qzShowTagListEvent.h"
#include "manager/data/qzShowWidgetListEvent.h"
#include "share/CCfgFile.h"
#include "share/qzEmbedWidget.h"
#include "share/qzIView.h"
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

const char Base[] = "http://site.test/Widgets/search/?type=tag";

TEST(TagListReply, BaseAddressTagsAndRootsAreRead)
{
    qzTagRecordList tags;
    ASSERT_TRUE(parseTagListReply(
        "<tag_list baseHref=\"https://tags.test/t/\"><tag><id>3</id><name>clock</name><href>c</href>"
        "<size>+12</size><fontsize>14</fontsize></tag><tag><name>no link</name><size>big</size></tag>"
        "<other/><tag><href>a</href><href>b</href></tag></tag_list>", Base, tags));
    ASSERT_EQ(3u, tags.size());
    EXPECT_EQ(3u, tags[0].id);
    EXPECT_EQ("clock", tags[0].name);
    EXPECT_EQ("https://tags.test/t/c", tags[0].href);
    // A leading plus sign is accepted in a number, while a word such as "big" leaves the field at
    // 0.
    EXPECT_EQ(12u, tags[0].size);
    EXPECT_EQ(14u, tags[0].fontsize);
    // A tag without a link keeps an empty address instead of getting the bare base, so the two
    // cases can be told apart.
    EXPECT_EQ("", tags[1].href);
    EXPECT_EQ(0u, tags[1].size);
    // When a tag repeats its href, the last one counts: "a" is replaced by "b".
    EXPECT_EQ("https://tags.test/t/b", tags[2].href);

    // A null href means that no tag may be left in the list, whether or not the parse succeeds.
    struct Case { const char* body; bool ok; const char* href; };
    // A missing or empty baseHref, or one whose scheme is neither http nor https, falls back to
    // the base passed in and the reply still succeeds. An empty tag_list is a valid answer with no
    // tags; a different root, cut XML and an empty body are refused.
    const std::vector<Case> cases = {
        {"<tag_list><tag><href>x</href></tag></tag_list>", true, "http://site.test/Widgets/search/?type=tag&x"},
        {"<tag_list baseHref=\"\"><tag><href>x</href></tag></tag_list>", true,
         "http://site.test/Widgets/search/?type=tag&x"},
        {"<tag_list baseHref=\"javascript:alert(1)//\"><tag><href>x</href></tag></tag_list>", true,
         "http://site.test/Widgets/search/?type=tag&x"},
        {"<tag_list baseHref=\"file:///c:/\"><tag><href>x</href></tag></tag_list>", true,
         "http://site.test/Widgets/search/?type=tag&x"},
        {"<tag_list/>", true, nullptr},
        {"<tags><tag><href>x</href></tag></tags>", false, nullptr},
        {"<tag_list><tag>", false, nullptr},
        {"", false, nullptr},
    };
    for (const Case& c : cases) {
        // Two blank records are put in first, so the size check also proves that the parser clears
        // old content: a reply with one tag must give 1 and not 3, and a refused one 0.
        tags.assign(2, _qzTagWidgetDataRecord());
        EXPECT_EQ(c.ok, parseTagListReply(c.body, std::string(Base) + "&", tags)) << c.body;
        EXPECT_EQ(c.href ? 1u : 0u, tags.size()) << c.body;
        // The size check above does not stop the test, so an empty list has to be ruled out before
        // its first element is read.
        if (c.href && !tags.empty())
            EXPECT_EQ(c.href, tags[0].href) << c.body;
    }
}

TEST(RecommendListReply, WidgetsAreReadInOrderAndOtherRootsFail)
{
    qzRecommandWidgetList list;
    ASSERT_TRUE(parseRecommendListReply("<recommand_list><widget><widgetId>5</widgetId></widget><note/>"
                                        "<widget><widgetId>6</widgetId><width>1x</width></widget></recommand_list>",
                                        list));
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(5u, list[0].widgetId);
    EXPECT_EQ(6u, list[1].widgetId);
    // A number followed by other characters is not read in part: "1x" gives 0, not 1.
    EXPECT_EQ(0, list[1].width);
    // The list still holds the two widgets from before, so an empty root must both succeed and
    // clear it.
    EXPECT_TRUE(parseRecommendListReply("<recommand_list/>", list));
    EXPECT_TRUE(list.empty());
    for (const char* bad : {"<qz><widget/></qz>", "<recommand_list><widget>", "not xml"}) {
        // One leftover entry shows that a refusal empties the list instead of leaving the caller
        // with old widgets.
        list.resize(1);
        EXPECT_FALSE(parseRecommendListReply(bad, list)) << bad;
        EXPECT_TRUE(list.empty()) << bad;
    }
}

// Keeps every event posted to the application, in order.
class PostedEvents : public wxEvtHandler
{
public:
    PostedEvents()
    {
        // The event object is destroyed once it has been dispatched, so a clone is kept, owned by
        // the vector. The handlers run while pending events are processed, not at the moment of
        // posting.
        Bind(qzEVT_SHOW_TAG_LIST, [this](qzShowTagListEvent& e) { tags.emplace_back(e.Clone()); });
        Bind(qzEVT_SHOW_RECOMMEND_LIST, [this](qzShowWidgetListEvent& e) { lists.emplace_back(e.Clone()); });
        ManagerEventSink::setTarget(this);
    }
    // The sink holds a plain pointer to this object, so it is cleared before the object goes away.
    ~PostedEvents() override { ManagerEventSink::setTarget(nullptr); }
    // The cast is sound because this vector is filled by the tag list handler alone. An index past
    // the end throws through at() instead of reading outside the vector.
    qzShowTagListEvent& tag(size_t i) { return static_cast<qzShowTagListEvent&>(*tags.at(i)); }
    qzShowWidgetListEvent& list(size_t i) { return static_cast<qzShowWidgetListEvent&>(*lists.at(i)); }
    std::vector<std::unique_ptr<wxEvent>> tags;
    std::vector<std::unique_ptr<wxEvent>> lists;
};

class ServerLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.started()) << server.error();
        const std::wstring host = L"127.0.0.1:" + std::to_wstring(server.port());
        // The port is known once the server has started, so the address is written to the
        // configuration at that point, before a test creates its requests.
        ASSERT_TRUE(CCfgFile::WriteValue(L"SERVER", L"Host", host.c_str()));
        ASSERT_TRUE(library.initialize(ELR_DESKTOP));
    }
    // A widget of the given system group standing for a server widget; its database id.
    int holdServerWidget(EnumSystemWidgetGroupType groupType, unsigned serverId)
    {
        // Returns 0 if the group or the widget cannot be had, so callers must check for a positive
        // id before comparing with it.
        AutoCleanComInterface<qzIGroup> group(library.getSystemWidgetGroup(groupType));
        AutoCleanComInterface<qzEmbedWidget> widget(library.createNewEmbedWidget());
        if (!group || !widget)
            return 0;
        widget->setName("held");
        widget->setEmbedCode("<embed src=\"x\">");
        widget->setServerWidgetID(serverId);
        widget->save(false);
        AutoCleanComInterface<qzIView> view;
        group->appendWidget(view, widget.get());
        return widget->getDatabaseID();
    }
    bool waitUntil(const std::function<bool()>& condition)
    {
        // Posted events wait in the application's queue until they are processed, so each round
        // dispatches them first and then tests the condition. Without that step the vectors in
        // PostedEvents would stay empty and the wait would run to its limit.
        return qztest::waitForPumping([&] {
            wxTheApp->ProcessPendingEvents();
            return condition();
        }, 30000);
    }

    // Members are destroyed in reverse order: posted goes first and detaches itself from the sink,
    // then the library and the server, and the environment they were built in goes last.
    qztest::TestEnvironment env;
    qztest::HttpServer server;
    qzLibrary library;
    PostedEvents posted;
};

TEST_F(ServerLists, RecommendedWidgetsTheLibraryHoldsGetTheirDatabaseId)
{
    // The library knows server id 41 but not 42, so one reply covers both results of the look-up:
    // the first entry gets the database id and the second a value below 1.
    const int held = holdServerWidget(ESWGT_RECOMMENDED, 41);
    ASSERT_GT(held, 0);
    server.route("GET", "/rec", qztest::HttpReply::text(200, "<recommand_list><widget><widgetId>41</widgetId>"
                                                             "</widget><widget><widgetId>42</widgetId></widget>"
                                                             "</recommand_list>", "text/xml"));
    (new qzGetRecListThread(7, library.getSystemWidgetGroup(ESWGT_RECOMMENDED)))->Run();
    ASSERT_TRUE(waitUntil([&] { return posted.lists.size() == 1; }));
    qzShowWidgetListEvent& event = posted.list(0);
    // The number given to the thread's constructor comes back as the event id, which ties a reply
    // to its request.
    EXPECT_EQ(7, event.GetId());
    EXPECT_TRUE(event.isSuccess());
    ASSERT_EQ(2u, event.getWidgetList()->size());
    EXPECT_EQ(held, (*event.getWidgetList())[0].localWidgetID);
    EXPECT_LT((*event.getWidgetList())[1].localWidgetID, 1);
}

TEST_F(ServerLists, RecommendationFailuresPostAnEmptyFailedList)
{
    qztest::HttpReply hanging;
    hanging.hang = true;
    // The 503 body is a well-formed list, so the status alone must make it fail. The others are
    // cut XML, a page with another root, and a server that does not answer.
    const std::vector<qztest::HttpReply> replies = {
        qztest::HttpReply::text(503, "<recommand_list><widget/></recommand_list>"),
        qztest::HttpReply::text(200, "<recommand_list><widget>"),
        qztest::HttpReply::text(200, "<html>portal login</html>"),
        hanging,
    };
    for (size_t i = 0; i < replies.size(); ++i) {
        server.route("GET", "/rec", replies[i]);
        qzGetRecListThread* thread = new qzGetRecListThread(static_cast<int>(i), nullptr);
        // The hanging reply has to end by this timeout, which is far below the limit in waitUntil.
        thread->setReceiveTimeout(1500);
        thread->Run();
        // Events pile up over the loop, so round i waits for i + 1 of them and reads the one at
        // index i.
        ASSERT_TRUE(waitUntil([&] { return posted.lists.size() == i + 1; })) << i;
        EXPECT_FALSE(posted.list(i).isSuccess()) << i;
        EXPECT_TRUE(posted.list(i).getWidgetList()->empty()) << i;
    }
}

TEST_F(ServerLists, TagCloudIsLookedUpAndASecondDownloadIsDropped)
{
    const int held = holdServerWidget(ESWGT_TAGS, 3);
    ASSERT_GT(held, 0);
    qztest::HttpReply slow = qztest::HttpReply::text(200, "<tag_list><tag><id>3</id></tag><tag><id>4</id></tag>"
                                                          "</tag_list>", "text/xml");
    // The delay keeps the first download unfinished while the second task is compared with it.
    slow.delayMs = 1000;
    server.route("GET", "/tagCloud", slow);
    qzDownloadManager manager(1);
    qzDownloadTagListTask* first = new qzDownloadTagListTask(library);
    first->setEventId(21);
    manager.addTask(0, first, false);
    qzDownloadTagListTask* second = new qzDownloadTagListTask(library);
    // The second task has not been added, yet it is found: hasTask goes by what a task stands for,
    // not by its pointer.
    EXPECT_TRUE(manager.hasTask(second));
    // This task is not handed to the manager, so the test gives up its own reference.
    second->release();
    ASSERT_TRUE(waitUntil([&] { return posted.tags.size() == 1; }));
    qzShowTagListEvent& event = posted.tag(0);
    EXPECT_EQ(21, event.GetId());
    EXPECT_TRUE(event.isSuccess());
    ASSERT_EQ(2u, event.getTagList()->size());
    EXPECT_EQ(held, (*event.getTagList())[0].localWidgetID);
    EXPECT_LT((*event.getTagList())[1].localWidgetID, 1);
    EXPECT_EQ(1u, server.requests().size());

    // Once the first download has ended, an equal task is accepted again and makes its own
    // request. The error status must give a failed event with an empty list, not the tags read
    // before.
    server.route("GET", "/tagCloud", qztest::HttpReply::text(404, "gone"));
    manager.addTask(0, new qzDownloadTagListTask(library), false);
    ASSERT_TRUE(waitUntil([&] { return posted.tags.size() == 2; }));
    EXPECT_FALSE(posted.tag(1).isSuccess());
    EXPECT_TRUE(posted.tag(1).getTagList()->empty());
}

}  // namespace
