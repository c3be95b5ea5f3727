// The library's part of the channels: host channels it creates, where their commands go, and freeing them.
#include "LibraryFixture.h"

#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "tests/support/WaitFor.h"

namespace {

std::vector<std::pair<int, int>> g_mainHandler;
std::vector<std::pair<int, int>> g_hostHandler;

void toMainHandler(qzCmdMsg* msg)
{
    g_mainHandler.emplace_back(msg->getMsg(), msg->getWidgetDatabaseID());
    msg->Release();
}

void toHostHandler(qzCmdMsg* msg)
{
    g_hostHandler.emplace_back(msg->getMsg(), msg->getWidgetDatabaseID());
    msg->Release();
}

bool send(qzCmdMsgDuplexChannel* channel, EnumQZCmdMsg kind, int number)
{
    qzCmdMsg* msg = new qzCmdMsg();
    msg->setMsg(kind);
    msg->setWidgetDatabaseID(number);
    return channel->sendMsg(msg, false);
}

}  // namespace

TEST(LibraryChannels, HostCommandsReachTheMainHandlerAndFreeingEndsTheHost)
{
    qztest::TestEnvironment env;
    qzLibrary desktop;
    ASSERT_TRUE(desktop.initialize(ELR_DESKTOP));
    desktop.getCommChannel()->setCmdProcessFunc(toMainHandler);
    g_mainHandler.clear();
    g_hostHandler.clear();
    const char* name = "DesktopCommunWidgetExe1F2E";
    qzCmdMsgDuplexChannel* created = desktop.createNewChannel("", name);
    ASSERT_TRUE(created);
    AutoCleanComInterface<qzCmdMsgDuplexChannel> host(qzCmdMsgDuplexChannel::createClient(name, QZCR_HOST, QZCR_DESKTOP));
    ASSERT_TRUE(host);
    host->setCmdProcessFunc(toHostHandler);
    ASSERT_TRUE(qztest::waitFor([&] { desktop.dispatchCmdMsgs(); host->poll(); return created->isConnected(); }, 10000));

    // The host channel has no handler of its own: its heartbeat goes to the main channel's.
    ASSERT_TRUE(send(host, QZCMD_WIDGET_HOST_ALIVE, 4242));
    ASSERT_TRUE(qztest::waitFor([&] { desktop.dispatchCmdMsgs(); return !g_mainHandler.empty(); }, 5000));
    EXPECT_EQ(g_mainHandler[0], std::make_pair(static_cast<int>(QZCMD_WIDGET_HOST_ALIVE), 4242));

    // Freeing after the caller's release: a connected host is told to end.
    desktop.freeExistingChannel(host);  // not the library's: ignored
    created->Release();
    desktop.freeExistingChannel(created);
    ASSERT_TRUE(qztest::waitFor([&] { host->dispatchCmdMsgs(); return !g_hostHandler.empty(); }, 5000));
    EXPECT_EQ(g_hostHandler[0].first, static_cast<int>(QZCMD_TERMINATE_WIDGET_HOST));
}

// Sixteen per channel and call unless all are asked for; a throwing handler loses none of the others.
TEST(LibraryChannels, DispatchBatchesAndSurvivesAThrowingHandler)
{
    qztest::TestEnvironment env;
    qzLibrary desktop;
    ASSERT_TRUE(desktop.initialize(ELR_DESKTOP));
    static int calls;
    calls = 0;
    g_mainHandler.clear();
    desktop.getCommChannel()->setCmdProcessFunc([](qzCmdMsg* msg) {
        AutoCleanComInterface<qzCmdMsg> held(msg);
        if (++calls == 2)
            throw std::runtime_error("handler refused");
        g_mainHandler.emplace_back(msg->getMsg(), msg->getWidgetDatabaseID());
    });
    const char* name = "DesktopCommunWidgetExeB0";
    qzCmdMsgDuplexChannel* created = desktop.createNewChannel("", name);
    ASSERT_TRUE(created);
    AutoCleanComInterface<qzCmdMsgDuplexChannel> host(qzCmdMsgDuplexChannel::createClient(name, QZCR_HOST, QZCR_DESKTOP));
    ASSERT_TRUE(qztest::waitFor([&] { created->poll(); host->poll(); return created->isConnected(); }, 10000));
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(send(host, QZCMD_WIDGET_HOST_ALIVE, i));
    ASSERT_TRUE(qztest::waitFor([&] { created->poll(); return created->getWaitingCount() == 20; }, 5000));

    EXPECT_THROW(desktop.dispatchCmdMsgs(false), std::runtime_error);
    EXPECT_EQ(g_mainHandler.size(), 1u);
    desktop.dispatchCmdMsgs(false);
    EXPECT_EQ(g_mainHandler.size(), 17u);  // 16 more
    desktop.dispatchCmdMsgs(true);
    ASSERT_EQ(g_mainHandler.size(), 19u);
    for (size_t i = 1; i < g_mainHandler.size(); ++i)
        EXPECT_EQ(g_mainHandler[i].second, static_cast<int>(i) + 1);  // in order; only the refused one is missing
    created->Release();
    desktop.freeExistingChannel(created);
}

// The desktop program passes a peer's update on to its hosts, but never back to the host it came from.
TEST(LibraryChannels, UpdatesAreForwardedToTheOtherHosts)
{
    qztest::TestEnvironment env;
    qzLibrary desktop;
    ASSERT_TRUE(desktop.initialize(ELR_DESKTOP));
    static qzLibrary* forwarding;
    forwarding = &desktop;
    desktop.getCommChannel()->setCmdProcessFunc([](qzCmdMsg* msg) {
        if (msg->getMsg() == QZCMD_UPDATE_WIDGET)
            forwarding->updateWidget(msg->getWidgetDatabaseID());
        msg->Release();
    });
    qzCmdMsgDuplexChannel* toFirst = desktop.createNewChannel("", "DesktopCommunWidgetExeA1");
    qzCmdMsgDuplexChannel* toSecond = desktop.createNewChannel("", "DesktopCommunWidgetExeA2");
    ASSERT_TRUE(toFirst && toSecond);
    AutoCleanComInterface<qzCmdMsgDuplexChannel> first(
        qzCmdMsgDuplexChannel::createClient("DesktopCommunWidgetExeA1", QZCR_HOST, QZCR_DESKTOP));
    AutoCleanComInterface<qzCmdMsgDuplexChannel> second(
        qzCmdMsgDuplexChannel::createClient("DesktopCommunWidgetExeA2", QZCR_HOST, QZCR_DESKTOP));
    ASSERT_TRUE(qztest::waitFor([&] {
        desktop.dispatchCmdMsgs();
        first->poll();
        second->poll();
        return toFirst->isConnected() && toSecond->isConnected();
    }, 10000));
    static std::vector<int> atFirst, atSecond;
    atFirst.clear();
    atSecond.clear();
    first->setCmdProcessFunc([](qzCmdMsg* msg) { atFirst.push_back(msg->getWidgetDatabaseID()); msg->Release(); });
    second->setCmdProcessFunc([](qzCmdMsg* msg) { atSecond.push_back(msg->getWidgetDatabaseID()); msg->Release(); });

    ASSERT_TRUE(send(first, QZCMD_UPDATE_WIDGET, 31));
    ASSERT_TRUE(qztest::waitFor([&] {
        desktop.dispatchCmdMsgs();
        second->dispatchCmdMsgs();
        return !atSecond.empty();
    }, 5000));
    EXPECT_EQ(atSecond, std::vector<int>{31});
    EXPECT_FALSE(qztest::waitFor([&] { first->dispatchCmdMsgs(); return !atFirst.empty(); }, 300));
    toFirst->Release();
    toSecond->Release();
    desktop.freeExistingChannel(toFirst);
    desktop.freeExistingChannel(toSecond);
}

TEST_F(LibraryTest, ADispatchRollsBackABracketLeftOpenByAnException)
{
    AutoCleanComInterface<qzEmbedWidget> halfMade;
    try {
        library->beginDatabase();
        halfMade.attach(savedEmbed("inside"));
        throw std::runtime_error("a refusal between begin and commit");
    } catch (const std::exception&) {
    }
    EXPECT_EQ(committed("SELECT count(*) FROM widget"), 0);
    library->dispatchCmdMsgs(true);
    EXPECT_EQ(committed("SELECT count(*) FROM widget"), 0);
    EXPECT_EQ(halfMade->getDatabaseID(), 0) << "memory must follow the rolled-back file";
    // The next bracket is a transaction of its own again.
    library->beginDatabase();
    AutoCleanComInterface<qzEmbedWidget>(savedEmbed("second"));
    EXPECT_EQ(committed("SELECT count(*) FROM widget"), 0);
    EXPECT_TRUE(library->commitDatabase());
    EXPECT_EQ(committed("SELECT count(*) FROM widget WHERE name = 'second'"), 1);
}
