// Channels between this process and chanpeer.exe: volume and order, limits, peer death, waiting sends,
// the hub with several peers, malformed frames, the pipe's DACL.
#include "share/CShareInfo.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "tests/share_chan/ChannelForms.h"
#include "tests/share_chan/ChannelTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

#include <aclapi.h>
#include <sddl.h>
#include <gtest/gtest.h>

#include <string>

using namespace chantest;

namespace {

// An upper bound for a new process to start and connect; the waits that use it return as soon as
// their condition holds.
const int PeerStartMs = 20000;

// Roles reach the peer as decimal text on its command line.
std::string role(EnumQZChannelRole r)
{
    return std::to_string(static_cast<int>(r));
}

class TwoProcessChannel : public ::testing::Test
{
protected:
    qztest::TestEnvironment env;
    qztest::ChildProcess peer;
};

TEST_F(TwoProcessChannel, TenThousandCommandsArriveInOrderWithNoneLost)
{
    const int count = 10000;
    ChannelPtr server(qzCmdMsgDuplexChannel::createServer(HostChannelName, QZCR_DESKTOP, QZCR_HOST));
    ASSERT_TRUE(server);
    // The arguments are the peer's mode, its form, the channel name, its own role, the role it
    // expects here, the number of commands and the payload interval. With 100, commands 0, 100,
    // 200 and so on carry a payload, and number 1 does not.
    ASSERT_TRUE(startPeer(peer, {"send", "client", HostChannelName, role(QZCR_HOST), role(QZCR_DESKTOP),
                                 std::to_string(count), "100"}));
    Recorder recorder;
    ASSERT_TRUE(receiveCount(server, recorder, count, 120000)) << recorder.got.size();
    EXPECT_EQ(range(0, count), recorder.numbers());
    for (int i = 0; i < count; i += 100) {
        ASSERT_TRUE(recorder.got[i].hasPayload) << i;
        EXPECT_EQ("payload " + std::to_string(i), recorder.got[i].payload);
    }
    EXPECT_FALSE(recorder.got[1].hasPayload);
    EXPECT_EQ(peer.pid(), recorder.got[0].senderPid);
    // A peer that has not ended in time has no exit code; 99 takes its place, so the comparison
    // with 0 fails instead of passing by accident.
    EXPECT_EQ(0u, peer.waitForExit(20000).value_or(99));
}

TEST_F(TwoProcessChannel, PayloadAtTheLimitArrivesAndOneOverItIsNotSent)
{
    ChannelPtr hub(qzCmdMsgDuplexChannel::createHub(DESKTOP_TO_MANAGER_CHANNEL_NAME, QZCR_MANAGER));
    ASSERT_TRUE(hub);
    ASSERT_TRUE(startPeer(peer, {"send-limit", "client", DESKTOP_TO_MANAGER_CHANNEL_NAME, role(QZCR_LINK),
                                 role(QZCR_MANAGER)}));
    Recorder recorder;
    ASSERT_TRUE(receiveCount(hub, recorder, 2, 30000));
    EXPECT_EQ(0u, peer.waitForExit(20000).value_or(99));
    // The peer has ended, so whatever it sent is on its way or here. This further dispatch gives a
    // wrongly sent command 1 the chance to show up in the list, which must be just 0 and 2.
    hub->dispatchCmdMsgs();
    ASSERT_EQ(std::vector<int>({0, 2}), recorder.numbers());
    EXPECT_EQ(std::string(qzCmdMsg::MaxPayloadBytes, 'q'), recorder.got[0].payload);
    EXPECT_FALSE(recorder.got[1].hasPayload);
}

// Each row: the forms of both ends and this end's roles.
struct DeathCase
{
    const char* what;
    const char* thisForm;
    const char* peerForm;
    EnumQZChannelRole localRole;
    EnumQZChannelRole peerRole;
    const char* channel;
};

TEST_F(TwoProcessChannel, APeerThatDiesIsSeenAsNotAliveWithinOneSecond)
{
    const DeathCase cases[] = {
        {"desktop watching its widget host", "server", "client", QZCR_DESKTOP, QZCR_HOST, HostChannelName},
        {"widget host watching the desktop", "client", "server", QZCR_HOST, QZCR_DESKTOP, HostChannelName},
        {"desktop watching the manager's hub", "client", "hub", QZCR_DESKTOP, QZCR_MANAGER,
         DESKTOP_TO_MANAGER_CHANNEL_NAME},
        {"manager's hub watching the desktop", "hub", "client", QZCR_MANAGER, QZCR_DESKTOP,
         DESKTOP_TO_MANAGER_CHANNEL_NAME},
    };
    for (const DeathCase& c : cases) {
        SCOPED_TRACE(c.what);
        qztest::TestEnvironment own;
        ChannelPtr channel(createChannel(c.thisForm, c.channel, c.localRole, c.peerRole));
        ASSERT_TRUE(channel);
        qztest::ChildProcess child;
        // The roles are swapped for the peer: what is remote on this side is local over there.
        ASSERT_TRUE(startPeer(child, {"hold", c.peerForm, c.channel, role(c.peerRole), role(c.localRole)}));
        ASSERT_TRUE(channel->waitForConnection(PeerStartMs));
        EXPECT_TRUE(channel->isPeerAlive());
        EXPECT_EQ(child.pid(), channel->getPeerProcessId());
        // A killed process sends no goodbye, so this side must notice the end by itself. Nothing
        // dispatches meanwhile; asking isPeerAlive has to be enough, and afterwards the channel
        // must no longer count as connected.
        ASSERT_TRUE(child.kill());
        EXPECT_TRUE(qztest::waitFor([&] { return !channel->isPeerAlive(); }, 1000));
        EXPECT_FALSE(channel->isConnected());
    }
}

TEST_F(TwoProcessChannel, BeforeAnyHelloThePeerRolesPresenceCounts)
{
    // A client of a name nobody serves: only the manager's presence can make its peer alive.
    ChannelPtr client(qzCmdMsgDuplexChannel::createClient("unserved", QZCR_DESKTOP, QZCR_MANAGER));
    ASSERT_TRUE(client);
    EXPECT_FALSE(client->isPeerAlive());
    // The hub serves a different name from the client's, so no connection can come about. What
    // turns isPeerAlive true is that a process of the manager role is running, and killing that
    // process must turn it false again.
    ASSERT_TRUE(startPeer(peer, {"hold", "hub", DESKTOP_TO_MANAGER_CHANNEL_NAME, role(QZCR_MANAGER), role(QZCR_DESKTOP)}));
    EXPECT_TRUE(qztest::waitFor([&] { return client->isPeerAlive(); }, PeerStartMs));
    EXPECT_FALSE(client->isConnected());
    ASSERT_TRUE(peer.kill());
    EXPECT_TRUE(qztest::waitFor([&] { return !client->isPeerAlive(); }, 1000));
}

// A widget host's channel to the manager is only touched when the host has something to report.
TEST_F(TwoProcessChannel, TheFirstCallAfterTheServerStartedFindsTheChannelConnected)
{
    // Created while no server exists. Nothing calls this channel again until the last line, so
    // whatever that line reports comes from a single call.
    ChannelPtr lazy(qzCmdMsgDuplexChannel::createClient(DESKTOP_TO_MANAGER_CHANNEL_NAME, QZCR_HOST, QZCR_MANAGER));
    ASSERT_TRUE(lazy);
    DWORD created = GetTickCount();
    ASSERT_TRUE(startPeer(peer, {"hold", "hub", DESKTOP_TO_MANAGER_CHANNEL_NAME, role(QZCR_MANAGER), role(QZCR_DESKTOP)}));
    // A second client finds out when the hub is ready. Asking the lazy channel itself would give
    // it the very calls the test wants to do without.
    ChannelPtr probe(qzCmdMsgDuplexChannel::createClient(DESKTOP_TO_MANAGER_CHANNEL_NAME, QZCR_LINK, QZCR_MANAGER));
    ASSERT_TRUE(probe);
    ASSERT_TRUE(probe->waitForConnection(PeerStartMs));
    // Past the retry pause since the lazy client's own first attempt.
    ASSERT_TRUE(qztest::waitFor([&] { return GetTickCount() - created > qzCmdMsgDuplexChannel::ClientRetryMs; }, 2000));
    EXPECT_TRUE(lazy->isConnected());
}

TEST_F(TwoProcessChannel, AWaitingSendReachesAPeerThatStartsMeanwhile)
{
    ChannelPtr client(qzCmdMsgDuplexChannel::createClient(DESKTOP_TO_MANAGER_CHANNEL_NAME, QZCR_LINK, QZCR_MANAGER));
    ASSERT_TRUE(client);
    ASSERT_TRUE(startPeer(peer, {"receive", "hub", DESKTOP_TO_MANAGER_CHANNEL_NAME, role(QZCR_MANAGER),
                                 role(QZCR_DESKTOP), "1"}));
    // The peer may still be starting at this point. The fourth argument makes the send wait for a
    // connection, where the same call without it fails at once.
    EXPECT_TRUE(sendCommand(client, QZCMD_ADD_WIDGET_BY_LINK, 0, true, "QZ://12345/"));
    // Closing right after the send must not take the command back: the peer ends with 0 after
    // receiving the one command it was told to expect.
    client->close();
    EXPECT_EQ(0u, peer.waitForExit(30000).value_or(99));
}

// The manager ends when its window closes and is started again on demand; the desktop's channel follows.
TEST_F(TwoProcessChannel, TheDesktopReattachesToAManagerStartedAgain)
{
    ChannelPtr client(qzCmdMsgDuplexChannel::createClient(DESKTOP_TO_MANAGER_CHANNEL_NAME, QZCR_DESKTOP, QZCR_MANAGER));
    ASSERT_TRUE(client);
    qztest::ChildProcess first, second;
    ASSERT_TRUE(startPeer(first, {"hold", "hub", DESKTOP_TO_MANAGER_CHANNEL_NAME, role(QZCR_MANAGER), role(QZCR_DESKTOP)}));
    ASSERT_TRUE(client->waitForConnection(PeerStartMs));
    ASSERT_TRUE(first.kill());
    // The loss of the first manager must be seen before the second one starts; otherwise the send
    // below could still be dealing with the old connection.
    EXPECT_TRUE(qztest::waitFor([&] { return !client->isConnected() && !client->isPeerAlive(); }, 1000));

    ASSERT_TRUE(startPeer(second, {"receive", "hub", DESKTOP_TO_MANAGER_CHANNEL_NAME, role(QZCR_MANAGER),
                                   role(QZCR_DESKTOP), "1"}));
    // The same client object is used throughout. The waiting send alone must find the new manager,
    // and the peer's process id must change to that of the second process.
    EXPECT_TRUE(sendCommand(client, QZCMD_SHOW_MANAGER_WINDOW, 0, true));
    EXPECT_EQ(second.pid(), client->getPeerProcessId());
    EXPECT_EQ(0u, second.waitForExit(30000).value_or(99));
}

TEST_F(TwoProcessChannel, AWaitingSendGivesUpAfterItsLimit)
{
    ChannelPtr client(qzCmdMsgDuplexChannel::createClient(DESKTOP_TO_MANAGER_CHANNEL_NAME, QZCR_LINK, QZCR_MANAGER));
    ASSERT_TRUE(client);
    DWORD started = GetTickCount();
    EXPECT_FALSE(sendCommand(client, QZCMD_ADD_WIDGET_BY_LINK, 0, true, "QZ://1"));
    DWORD elapsed = GetTickCount() - started;
    // The tick counter advances in steps of several milliseconds, so a full wait can measure
    // slightly short; 100 ms are allowed for that. The upper bound leaves room for a busy machine.
    EXPECT_GE(elapsed, qzCmdMsgDuplexChannel::ConnectWaitMs - 100);
    EXPECT_LT(elapsed, qzCmdMsgDuplexChannel::ConnectWaitMs + 3000);
}

TEST_F(TwoProcessChannel, AWaitingSendToADeadWidgetHostEndsEarly)
{
    ChannelPtr server(qzCmdMsgDuplexChannel::createServer(HostChannelName, QZCR_DESKTOP, QZCR_HOST));
    ASSERT_TRUE(server);
    ASSERT_TRUE(startPeer(peer, {"hold", "client", HostChannelName, role(QZCR_HOST), role(QZCR_DESKTOP)}));
    ASSERT_TRUE(server->waitForConnection(PeerStartMs));
    ASSERT_TRUE(peer.kill());
    // Unlike the client with no peer in the test above, this server has known its host and can
    // tell that it died, so waiting for the whole connection limit would be pointless.
    DWORD started = GetTickCount();
    EXPECT_FALSE(sendCommand(server, QZCMD_CLOSE_WIDGET, 5, true));
    EXPECT_LT(GetTickCount() - started, 2000u);
}

TEST_F(TwoProcessChannel, AWriteThePeerDoesNotTakeInTimeIsCancelledWhole)
{
    ChannelPtr server(qzCmdMsgDuplexChannel::createServer(HostChannelName, QZCR_DESKTOP, QZCR_HOST));
    ASSERT_TRUE(server);
    // The peer connects but leaves the pipe unread for a while, so the largest possible frames
    // pile up until a write can no longer finish.
    ASSERT_TRUE(startPeer(peer, {"stall", "client", HostChannelName, role(QZCR_HOST), role(QZCR_DESKTOP), "5000"}));
    ASSERT_TRUE(server->waitForConnection(PeerStartMs));
    const std::string big(qzCmdMsg::MaxPayloadBytes, 'b');
    int sent = 0;
    DWORD lastSendMs = 0;
    for (; sent < 100; ++sent) {
        DWORD started = GetTickCount();
        // This send does not wait for a connection, so the time measured is that of the write
        // itself.
        bool ok = sendCommand(server, QZCMD_PING_WIDGET_HOST, sent, false, big.c_str());
        lastSendMs = GetTickCount() - started;
        if (!ok)
            break;
    }
    ASSERT_LT(sent, 100) << "the pipe never filled";
    EXPECT_GT(sent, 0);
    EXPECT_GE(lastSendMs, qzCmdMsgDuplexChannel::WriteWaitMs - 100);
    EXPECT_LT(lastSendMs, qzCmdMsgDuplexChannel::WriteWaitMs + 2000);
    // The peer reads later: everything written arrives in order, nothing of the cancelled frame.
    EXPECT_EQ(static_cast<DWORD>(sent), peer.waitForExit(30000).value_or(999));
}

TEST_F(TwoProcessChannel, TheHubTakesEveryPeerAndSendsToTheDesktopProgram)
{
    ChannelPtr hub(qzCmdMsgDuplexChannel::createHub(DESKTOP_TO_MANAGER_CHANNEL_NAME, QZCR_MANAGER));
    ASSERT_TRUE(hub);
    qztest::ChildProcess link, desktop;
    ASSERT_TRUE(startPeer(link, {"send", "client", DESKTOP_TO_MANAGER_CHANNEL_NAME, role(QZCR_LINK),
                                 role(QZCR_MANAGER), "3", "0"}));
    Recorder recorder;
    ASSERT_TRUE(receiveCount(hub, recorder, 3, 30000));
    EXPECT_EQ(link.pid(), recorder.got[2].senderPid);
    // The link peer did get in and its three commands arrived, yet for a hub being connected
    // refers to the desktop role.
    EXPECT_FALSE(hub->isConnected()) << "a link forwarder is not the desktop program";

    ASSERT_TRUE(startPeer(desktop, {"receive", "client", DESKTOP_TO_MANAGER_CHANNEL_NAME, role(QZCR_DESKTOP),
                                    role(QZCR_MANAGER), "1"}));
    ASSERT_TRUE(hub->waitForConnection(PeerStartMs));
    EXPECT_EQ(desktop.pid(), hub->getPeerProcessId());
    // The link peer has joined this hub too, but the command must go to the desktop, which ends
    // with 0 after the one command it waits for.
    EXPECT_TRUE(sendCommand(hub, QZCMD_SHOW_OBJECT_INS, 0));
    EXPECT_EQ(0u, desktop.waitForExit(30000).value_or(99));
    EXPECT_EQ(0u, link.waitForExit(30000).value_or(99));
}

// Raw bytes from a peer that does not follow the protocol; afterwards a proper peer must still get in.
TEST_F(TwoProcessChannel, MalformedFramesAreDroppedOrEndTheConnection)
{
    // Each row states which command numbers still get through and whether the server must end the
    // connection. Bytes that break the framing end it; an unknown kind or unreadable text costs at
    // most that one command or its text.
    struct Case
    {
        const char* scenario;
        std::vector<int> delivered;
        bool connectionEnds;
    } cases[] = {
        {"before-hello", {}, true},
        {"oversized", {}, true},
        {"bad-magic", {}, true},
        {"unknown-kind", {7}, false},
        {"bad-utf8", {0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        qztest::TestEnvironment own;
        ChannelPtr server(qzCmdMsgDuplexChannel::createServer(HostChannelName, QZCR_DESKTOP, QZCR_HOST));
        ASSERT_TRUE(server);
        qztest::ChildProcess raw;
        ASSERT_TRUE(startPeer(raw, {"raw", HostChannelName, c.scenario}));
        Recorder recorder;
        server->setCmdProcess(&recorder);
        // The raw peer ends by itself when the connection is dropped.
        bool ended = qztest::waitFor(
            [&] {
                // Commands reach the recorder only through a dispatch, so the condition has to
                // pump the channel itself each time it is tested.
                server->dispatchCmdMsgs();
                // Where the connection must end, the sign is that the raw peer has exited; in the
                // other rows it is that the expected commands are here.
                return c.connectionEnds ? !raw.running() : recorder.got.size() >= c.delivered.size();
            },
            PeerStartMs, 5);
        EXPECT_TRUE(ended);
        // Collects what may have arrived after the condition was met, so that a command too many
        // makes the comparison fail.
        server->dispatchCmdMsgs();
        EXPECT_EQ(c.delivered, recorder.numbers());
        if (std::string(c.scenario) == "bad-utf8") {
            // Invalid text does not stop the command: number 0 is delivered, and the error appears
            // when the handler reads the payload.
            ASSERT_EQ(1u, recorder.got.size());
            EXPECT_TRUE(recorder.got[0].payloadThrows);
        }
        // In the rows that keep the connection the raw peer is still attached. It has to go before
        // the proper peer can be this server's client.
        raw.kill();
        qztest::ChildProcess proper;
        ASSERT_TRUE(startPeer(proper, {"send", "client", HostChannelName, role(QZCR_HOST), role(QZCR_DESKTOP), "1", "0"}));
        // Emptied so that the first entry belongs to the proper peer and not to the raw one.
        recorder.got.clear();
        ASSERT_TRUE(receiveCount(server, recorder, 1, 30000));
        EXPECT_EQ(proper.pid(), recorder.got[0].senderPid);
    }
}

TEST_F(TwoProcessChannel, ThePipeAdmitsOnlyThisUserAndSystem)
{
    ChannelPtr server(qzCmdMsgDuplexChannel::createServer(HostChannelName, QZCR_DESKTOP, QZCR_HOST));
    ASSERT_TRUE(server);
    std::wstring path = qzCmdMsgDuplexChannel::pipePathForName(HostChannelName);
    // READ_CONTROL is needed to read the pipe's security data. Asking for read and write as well
    // shows that this user is really let in, whatever the list says.
    HANDLE pipe = CreateFileW(path.c_str(), READ_CONTROL | GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, pipe) << GetLastError();
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // dacl points into the block returned as descriptor. It is not freed by itself, and the
    // descriptor may be freed only after the last entry has been read.
    ASSERT_EQ(ERROR_SUCCESS, GetSecurityInfo(pipe, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                             &dacl, nullptr, &descriptor));
    // A null list would mean that access is open to everyone, so it must not be mistaken for an
    // empty one.
    ASSERT_NE(nullptr, dacl);
    std::vector<std::wstring> allowed, denied;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACE_HEADER* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        // The SID is stored inside the entry, starting at SidStart, so the address of that field
        // is the SID. Entries of a type other than "allowed" end up in the denied list.
        PSID sid = ace->AceType == ACCESS_ALLOWED_ACE_TYPE
                       ? reinterpret_cast<PSID>(&reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart)
                       : reinterpret_cast<PSID>(&reinterpret_cast<ACCESS_DENIED_ACE*>(ace)->SidStart);
        wchar_t* text = nullptr;
        ASSERT_TRUE(ConvertSidToStringSidW(sid, &text));
        (ace->AceType == ACCESS_ALLOWED_ACE_TYPE ? allowed : denied).push_back(text);
        LocalFree(text);
    }
    LocalFree(descriptor);
    CloseHandle(pipe);
    // The lists are compared whole, so an extra entry fails as surely as a missing one. S-1-5-18
    // is the local system account; S-1-5-2 is the group of network logons, and denying it keeps
    // out callers from other machines.
    EXPECT_EQ(std::vector<std::wstring>({CShareInfo::GetUserSidString(), L"S-1-5-18"}), allowed);
    EXPECT_EQ(std::vector<std::wstring>({L"S-1-5-2"}), denied);
}

}  // namespace
