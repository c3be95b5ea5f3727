// Both ends of a channel in this process: hello, delivery rules, handlers, closing, names in use.
#include "share/qzCmdMsgDuplexChannel.h"
#include "tests/share_chan/ChannelTestSupport.h"
#include "tests/share_chan/ServedPipe.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include "share/qzCmdFrame.h"
#include "share/qzShareConstants.h"

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace chantest;

namespace {

// Gives each test a connected pair with mirrored roles: the server is the desktop and expects a
// host, the client is the host and expects the desktop. If an assertion in SetUp fails, the
// framework skips the test body, so the tests can use both ends without checking them.
class InProcessChannel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.attach(qzCmdMsgDuplexChannel::createServer(HostChannelName, QZCR_DESKTOP, QZCR_HOST));
        client.attach(qzCmdMsgDuplexChannel::createClient(HostChannelName, QZCR_HOST, QZCR_DESKTOP));
        ASSERT_TRUE(server && client);
        ASSERT_TRUE(pollUntil({server, client}, [&] { return server->isConnected() && client->isConnected(); }, 5000));
    }

    // Declared before the channels, so it is constructed first and destroyed last: the environment
    // the pipe path depends on stays in place for as long as they exist.
    qztest::TestEnvironment env;
    ChannelPtr server;
    ChannelPtr client;
};

TEST_F(InProcessChannel, CommandsArriveInOrderBothWaysWithTheirOrigin)
{
    EXPECT_EQ(GetCurrentProcessId(), server->getPeerProcessId());
    EXPECT_EQ(GetCurrentProcessId(), client->getPeerProcessId());
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(sendCommand(client, QZCMD_WIDGET_HOST_ALIVE, i));
        // The two directions use separate number ranges, 0 to 4 and 100 to 104, so a command that
        // turned up at the wrong end would be noticed. Only number 102 carries a payload; its
        // neighbour 101 must arrive without one.
        ASSERT_TRUE(sendCommand(server, QZCMD_PING_WIDGET_HOST, 100 + i, false, i == 2 ? "hello \xE6\xBE\x84" : nullptr));
    }
    Recorder atServer, atClient;
    ASSERT_TRUE(receiveCount(server, atServer, 5, 5000));
    ASSERT_TRUE(receiveCount(client, atClient, 5, 5000));
    EXPECT_EQ(range(0, 5), atServer.numbers());
    EXPECT_EQ(range(100, 105), atClient.numbers());
    EXPECT_EQ(QZCMD_PING_WIDGET_HOST, atClient.got[0].kind);
    // The source of a command is the receiving channel object it came in through, not the sender's
    // object, although both live in this process.
    EXPECT_EQ(server.get(), atServer.got[0].source);
    EXPECT_EQ(GetCurrentProcessId(), atServer.got[0].senderPid);
    EXPECT_TRUE(atClient.got[2].hasPayload);
    EXPECT_EQ("hello \xE6\xBE\x84", atClient.got[2].payload);
    EXPECT_FALSE(atClient.got[1].hasPayload);
}

TEST_F(InProcessChannel, AThrowingHandlerLosesNoneOfTheWaitingCommands)
{
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(sendCommand(client, QZCMD_WIDGET_WINDOW_FAILED, i));
    // All four commands must be waiting before the first dispatch; otherwise the count left after
    // the exception would depend on timing.
    ASSERT_TRUE(pollUntil({server}, [&] { return server->getWaitingCount() == 4; }, 5000));
    Recorder recorder;
    // The exception comes before the recorder notes the command. Number 0 is recorded, number 1 is
    // used up by the failed call, and 2 and 3 stay, which gives the waiting count of 2 and the
    // final list 0, 2, 3.
    recorder.before = [](qzCmdMsg* msg) {
        if (msg->getWidgetDatabaseID() == 1)
            throw std::runtime_error("handler failed");
    };
    server->setCmdProcess(&recorder);
    EXPECT_THROW(server->dispatchCmdMsgs(), std::runtime_error);
    EXPECT_EQ(2u, server->getWaitingCount());
    // The exception must also end the dispatching state, since a dispatch that starts inside
    // another one returns without delivering.
    EXPECT_FALSE(qzCmdMsgDuplexChannel::isDispatching());
    server->dispatchCmdMsgs();
    EXPECT_EQ(std::vector<int>({0, 2, 3}), recorder.numbers());
}

TEST_F(InProcessChannel, ADispatchInsideAHandlerReturnsAtOnceAndKeepsTheOrder)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sendCommand(client, QZCMD_WIDGET_HOST_ALIVE, i));
    ASSERT_TRUE(pollUntil({server}, [&] { return server->getWaitingCount() == 3; }, 5000));
    Recorder recorder;
    // Starts at -1 so that the 0 expected below can only have been written by the nested call.
    int nestedDeliveries = -1;
    // Tries both forms of dispatch from inside a handler. If either delivered, command 1 would be
    // recorded before command 0, whose handler is still running.
    recorder.before = [&](qzCmdMsg*) {
        size_t before = recorder.got.size();
        server->dispatchCmdMsgs();
        nestedDeliveries = server->dispatchCmdMsgsTo(nullptr, 10);
        EXPECT_EQ(before, recorder.got.size());
    };
    server->setCmdProcess(&recorder);
    server->dispatchCmdMsgs();
    EXPECT_EQ(0, nestedDeliveries);
    EXPECT_EQ(range(0, 3), recorder.numbers());
}

TEST_F(InProcessChannel, WithoutAHandlerCommandsWaitOrGoToTheFallbackInLimitedBatches)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(sendCommand(client, QZCMD_WIDGET_HOST_ALIVE, i));
    ASSERT_TRUE(pollUntil({server}, [&] { return server->getWaitingCount() == 5; }, 5000));
    // With no handler set, a dispatch must leave the commands where they are instead of discarding
    // them.
    server->dispatchCmdMsgs();
    EXPECT_EQ(5u, server->getWaitingCount());

    // The hub stands in as the fallback: its handler receives what waits at the server. With a
    // limit of 3, the five commands leave in batches of 3 and 2, still in order, and their source
    // still names the server's channel.
    ChannelPtr mainChannel(qzCmdMsgDuplexChannel::createHub(DESKTOP_TO_MANAGER_CHANNEL_NAME, QZCR_MANAGER));
    ASSERT_TRUE(mainChannel);
    Recorder recorder;
    mainChannel->setCmdProcess(&recorder);
    EXPECT_EQ(3, server->dispatchCmdMsgsTo(mainChannel, 3));
    EXPECT_EQ(2, server->dispatchCmdMsgsTo(mainChannel, 3));
    EXPECT_EQ(range(0, 5), recorder.numbers());
    EXPECT_EQ(server.get(), recorder.got[0].source);
}

TEST_F(InProcessChannel, ClosedEndSaysGoodbyeAfterItsLastCommands)
{
    ASSERT_TRUE(sendCommand(server, QZCMD_TERMINATE_WIDGET_HOST, 9));
    ASSERT_TRUE(server->isPeerAlive());
    // Closing must not overtake command 9, which was sent just before: the client still receives
    // it and only then sees the connection end. On the closed side, sending fails at once.
    server->close();
    EXPECT_FALSE(sendCommand(server, QZCMD_CLOSE_WIDGET, 1));
    EXPECT_FALSE(server->isConnected());

    Recorder recorder;
    ASSERT_TRUE(receiveCount(client, recorder, 1, 5000));
    EXPECT_EQ(QZCMD_TERMINATE_WIDGET_HOST, recorder.got[0].kind);
    ASSERT_TRUE(pollUntil({client}, [&] { return !client->isConnected(); }, 5000));
    // The process runs, but it said goodbye; no other process of the desktop role announces itself.
    EXPECT_FALSE(client->isPeerAlive());
}

TEST_F(InProcessChannel, ACommandWhosePayloadWasRefusedIsNotSent)
{
    qzCmdMsg* msg = new qzCmdMsg();
    msg->setMsg(QZCMD_ADD_WIDGET_BY_LINK);
    msg->setWidgetDatabaseID(1);
    const std::string over(qzCmdMsg::MaxPayloadBytes + 1, 'x');
    // The refusal stays with the command. The client is connected, so sendMsg could otherwise
    // deliver a request to add a widget that lacks the link it is about.
    EXPECT_FALSE(msg->setCustomizedStringData(nullptr, over.c_str()));
    msg->AddRef();
    EXPECT_FALSE(client->sendMsg(msg, true));
    msg->Release();
    // Commands arrive in order, so had number 1 been sent it would be recorded ahead of this one.
    // Receiving just 2 proves it was not, without waiting for something that should never come.
    ASSERT_TRUE(sendCommand(client, QZCMD_WIDGET_HOST_ALIVE, 2));
    Recorder recorder;
    ASSERT_TRUE(receiveCount(server, recorder, 1, 5000));
    EXPECT_EQ(std::vector<int>({2}), recorder.numbers());
}

TEST(ChannelSetup, ANameInUseCannotBeServedTwiceAndInstancesDoNotMeet)
{
    qztest::TestEnvironment env;
    ChannelPtr first(qzCmdMsgDuplexChannel::createServer(HostChannelName, QZCR_DESKTOP, QZCR_HOST));
    ASSERT_TRUE(first);
    // While the first server lives, its name is taken for the hub form as well, not only for a
    // second server.
    EXPECT_EQ(nullptr, qzCmdMsgDuplexChannel::createServer(HostChannelName, QZCR_DESKTOP, QZCR_HOST));
    EXPECT_EQ(nullptr, qzCmdMsgDuplexChannel::createHub(HostChannelName, QZCR_MANAGER));

    // Another instance gives another pipe path, so the client below uses the same channel name and
    // still finds no server. Proving that means letting the whole 700 ms run out.
    qztest::ScopedEnvVar other(L"QZSHARE_INSTANCE", env.instance() + L"-other");
    ChannelPtr stranger(qzCmdMsgDuplexChannel::createClient(HostChannelName, QZCR_HOST, QZCR_DESKTOP));
    ASSERT_TRUE(stranger);
    EXPECT_FALSE(pollUntil({first, stranger}, [&] { return first->isConnected() || stranger->isConnected(); }, 700));
}

TEST(ChannelSetup, WithoutAPeerASendFailsAtOnceAndIsNotDeliveredLater)
{
    qztest::TestEnvironment env;
    ChannelPtr client(qzCmdMsgDuplexChannel::createClient(HostChannelName, QZCR_HOST, QZCR_DESKTOP));
    ASSERT_TRUE(client);
    // The difference of two tick counts is unsigned, so it stays right when the counter wraps:
    // from 0xFFFFFFF0 to 0x10 is 32 ms.
    DWORD started = GetTickCount();
    EXPECT_FALSE(sendCommand(client, QZCMD_WIDGET_HOST_ALIVE, 1));
    EXPECT_LT(GetTickCount() - started, 500u);
    EXPECT_FALSE(client->isPeerAlive());

    ChannelPtr server(qzCmdMsgDuplexChannel::createServer(HostChannelName, QZCR_DESKTOP, QZCR_HOST));
    ASSERT_TRUE(server);
    ASSERT_TRUE(pollUntil({server, client}, [&] { return server->isConnected() && client->isConnected(); }, 5000));
    // If the failed command 1 had been kept for later, it would reach the server ahead of this
    // one.
    ASSERT_TRUE(sendCommand(client, QZCMD_WIDGET_HOST_ALIVE, 2));
    Recorder recorder;
    ASSERT_TRUE(receiveCount(server, recorder, 1, 5000));
    EXPECT_EQ(std::vector<int>({2}), recorder.numbers());
}

}  // namespace

namespace {

// Returns the raw TOKEN_USER, not a bare SID. The first query passes no buffer and only reports
// the size, the second fills it. The Sid pointer inside refers to bytes of this same buffer, so it
// is valid only while the vector keeps that storage; a copy of the vector would still point into
// the original.
std::vector<BYTE> currentUserSid()
{
    std::vector<BYTE> user;
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user.resize(size);
    GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    return user;
}

}  // namespace

// The client judges the server by the pipe object's owner, which the system reports on every version,
// not only by the process id the server's hello states.
TEST(ChannelSetup, AClientAcceptsOnlyAPipeOwnedByItsOwnUser)
{
    qztest::TestEnvironment env;
    std::vector<BYTE> user = currentUserSid();
    BYTE usersGroup[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof usersGroup;
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinUsersSid, nullptr, usersGroup, &size));
    struct Case
    {
        const char* what;
        PSID owner;
        bool accepted;
    };
    const Case cases[] = {
        {"owned by this user", reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, true},
        {"owned by another principal", usersGroup, false},
    };
    // Both rows serve the same path and send the same valid hello, so the pipe's owner is the one
    // thing that can make the client decide differently.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServedPipe squatter(qzCmdMsgDuplexChannel::pipePathForName(HostChannelName), c.owner, true);
        ASSERT_TRUE(squatter.made()) << squatter.error();
        ChannelPtr client(qzCmdMsgDuplexChannel::createClient(HostChannelName, QZCR_HOST, QZCR_DESKTOP));
        ASSERT_TRUE(client);
        // The accepted row returns as soon as the connection stands. The refused row has to sit
        // out its full 3 seconds, hence the shorter limit.
        bool connected = pollUntil({client}, [&] { return client->isConnected(); }, c.accepted ? 10000 : 3000);
        EXPECT_EQ(connected, c.accepted);
        client->close();
    }
}

// A peer that opens the hub's pipe and never says hello is dropped after the bound; a proper peer stays.
TEST(ChannelSetup, AHubLinkThatNeverSaysHelloIsDropped)
{
    qztest::TestEnvironment env;
    ChannelPtr hub(qzCmdMsgDuplexChannel::createHub(DESKTOP_TO_MANAGER_CHANNEL_NAME, QZCR_MANAGER));
    ASSERT_TRUE(hub);
    std::wstring path = qzCmdMsgDuplexChannel::pipePathForName(DESKTOP_TO_MANAGER_CHANNEL_NAME);
    HANDLE silent = INVALID_HANDLE_VALUE;
    // The hub's pipe may not take a client at the first try, so the open is repeated while the hub
    // is polled. The condition ends the loop on the first valid handle, so exactly one silent link
    // stays open.
    ASSERT_TRUE(pollUntil({hub}, [&] {
        silent = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        return silent != INVALID_HANDLE_VALUE;
    }, 10000));
    ChannelPtr desktop(qzCmdMsgDuplexChannel::createClient(DESKTOP_TO_MANAGER_CHANNEL_NAME, QZCR_DESKTOP, QZCR_MANAGER));
    ASSERT_TRUE(desktop);
    // Peeking fails once the hub has ended the link, and until then succeeds even when there is
    // nothing to read. It also takes no data out and writes nothing, so the link stays silent.
    auto dropped = [&] {
        DWORD available = 0;
        return !PeekNamedPipe(silent, nullptr, 0, nullptr, &available, nullptr);
    };
    EXPECT_TRUE(pollUntil({hub, desktop}, dropped,
                          static_cast<int>(qzCmdMsgDuplexChannel::HelloWaitMs) * 4));
    EXPECT_TRUE(pollUntil({hub, desktop}, [&] { return hub->isConnected() && desktop->isConnected(); }, 5000));
    CloseHandle(silent);
}
