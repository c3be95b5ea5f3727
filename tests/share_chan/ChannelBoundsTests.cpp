// What a channel does with a peer that does not keep to the protocol: the hello's checks, the bound on
// a silent peer at every end, the pause after a refusal, the bound on a hub's peers, and the integrity
// decision about a pipe's label.
#include "share/CErrLog.h"
#include "share/qzCmdFrame.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzPipeSecurity.h"
#include "share/qzShareConstants.h"
#include "tests/share_chan/ChannelTestSupport.h"
#include "tests/share_chan/ServedPipe.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace chantest;

namespace {

std::wstring hostPipePath()
{
    return qzCmdMsgDuplexChannel::pipePathForName(HostChannelName);
}

// A client end speaking raw frames.
class RawClient
{
public:
    // Opens the path once the channels have put up an instance (they are polled meanwhile).
    RawClient(const std::wstring& path, std::initializer_list<qzCmdMsgDuplexChannel*> channels)
    {
        // Each round polls the channels first, since a free pipe instance appears only through
        // their work, and then tries to open it. After 10 s without success m_pipe stays invalid,
        // which a test sees through opened().
        pollUntil(channels, [&] {
            m_pipe = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            return m_pipe != INVALID_HANDLE_VALUE;
        }, 10000);
        DWORD mode = PIPE_READMODE_MESSAGE;
        if (m_pipe != INVALID_HANDLE_VALUE)
            SetNamedPipeHandleState(m_pipe, &mode, nullptr, nullptr);
    }
    ~RawClient()
    {
        if (m_pipe != INVALID_HANDLE_VALUE)
            CloseHandle(m_pipe);
    }
    bool opened() const { return m_pipe != INVALID_HANDLE_VALUE; }
    bool send(const qzCmdFrame& frame)
    {
        const std::string bytes = frame.encode();
        DWORD written = 0;
        return WriteFile(m_pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size();
    }
    // The other end has let the connection go.
    bool dropped() const
    {
        // Peeking without a buffer takes no data and does not wait; it fails once the pipe is
        // broken. It also fails on an invalid handle, so a test must assert opened() before it
        // relies on dropped().
        DWORD available = 0;
        return !PeekNamedPipe(m_pipe, nullptr, 0, nullptr, &available, nullptr);
    }

private:
    HANDLE m_pipe = INVALID_HANDLE_VALUE;
};

qzCmdFrame helloOfVersion(uint32_t role, uint32_t pid, uint32_t version)
{
    qzCmdFrame hello = qzCmdFrame::makeHello(role, pid);
    // The version sits in payload bytes 4 to 7, lowest byte first: 0x0102 gives 02 01 00 00. The
    // rest of the hello stays as made, so only the version can be the reason for a refusal.
    for (int i = 0; i < 4; ++i)
        hello.payload[4 + i] = static_cast<char>((version >> (8 * i)) & 0xFF);
    return hello;
}

// A log file of the test's own, under its data root.
void logToThisTest()
{
    CErrLog::AutoGenRandomFileName(nullptr);
}

// A log file that cannot be read counts as empty and gives 0, so a count can be taken before the
// first entry is written.
size_t countInLog(const std::string& text)
{
    const std::string log = qztest::readFile(CErrLog::GetLogFileName()).value_or("");
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

TEST(ChannelHello, AServerTakesOnlyAHelloOfItsPeersRoleProcessAndProtocol)
{
    qztest::TestEnvironment env;
    const DWORD me = GetCurrentProcessId();
    // Each refused case differs from the right one in a single respect: role, process id, number
    // of hellos or version. The raw client runs in this process, so me is the id that a true hello
    // carries.
    const struct {
        const char* what;
        std::vector<qzCmdFrame> hellos;
        bool accepted;
    } cases[] = {
        {"the right hello", {qzCmdFrame::makeHello(QZCR_HOST, me)}, true},
        {"another role", {qzCmdFrame::makeHello(QZCR_MANAGER, me)}, false},
        {"another process id", {qzCmdFrame::makeHello(QZCR_HOST, me + 4)}, false},
        {"a second hello", {qzCmdFrame::makeHello(QZCR_HOST, me), qzCmdFrame::makeHello(QZCR_HOST, me)}, false},
        {"another protocol version", {helloOfVersion(QZCR_HOST, me, qzCmdFrame::ProtocolVersion + 1)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChannelPtr server(qzCmdMsgDuplexChannel::createServer(HostChannelName, QZCR_DESKTOP, QZCR_HOST));
        ASSERT_TRUE(server);
        RawClient client(hostPipePath(), {server});
        ASSERT_TRUE(client.opened());
        // Nothing polls the server between the sends, so a second hello is already waiting in the
        // pipe when the server gets to the first.
        for (const qzCmdFrame& hello : c.hellos)
            ASSERT_TRUE(client.send(hello));
        if (c.accepted) {
            EXPECT_TRUE(pollUntil({server}, [&] { return server->isConnected(); }, 3000));
            EXPECT_EQ(server->getPeerProcessId(), me);
        } else {
            EXPECT_TRUE(pollUntil({server}, [&] { return client.dropped(); }, 3000));
            EXPECT_FALSE(server->isConnected());
        }
        // The next case creates a server of the same name, so this one is closed first.
        server->close();
    }
}

// A server has one pipe instance: a client that never says hello would keep the real one out for ever.
TEST(ChannelHello, AServerDropsAClientThatNeverSaysHello)
{
    qztest::TestEnvironment env;
    ChannelPtr server(qzCmdMsgDuplexChannel::createServer(HostChannelName, QZCR_DESKTOP, QZCR_HOST));
    ASSERT_TRUE(server);
    // silent takes the server's one pipe instance before host exists, so host cannot connect until
    // the server has let silent go.
    RawClient silent(hostPipePath(), {server});
    ASSERT_TRUE(silent.opened());
    ChannelPtr host(qzCmdMsgDuplexChannel::createClient(HostChannelName, QZCR_HOST, QZCR_DESKTOP));
    ASSERT_TRUE(host);
    const int bound = static_cast<int>(qzCmdMsgDuplexChannel::HelloWaitMs);
    EXPECT_TRUE(pollUntil({server, host}, [&] { return silent.dropped(); }, bound * 2));
    EXPECT_TRUE(pollUntil({server, host}, [&] { return server->isConnected() && host->isConnected(); }, bound * 3));
}

TEST(ChannelHello, AClientDropsAServerThatNeverSaysHello)
{
    qztest::TestEnvironment env;
    ServedPipe silent(hostPipePath(), nullptr, false);
    ASSERT_TRUE(silent.made());
    ChannelPtr host(qzCmdMsgDuplexChannel::createClient(HostChannelName, QZCR_HOST, QZCR_DESKTOP));
    ASSERT_TRUE(host);
    const int bound = static_cast<int>(qzCmdMsgDuplexChannel::HelloWaitMs);
    // The served pipe is not polled here; it counts the clients that have gone by itself.
    EXPECT_TRUE(pollUntil({host}, [&] { return silent.clientsGone() >= 1; }, bound * 2));
    EXPECT_FALSE(host->isConnected());
}

// A refused server is met again after a growing pause, and the refusal is logged once, not every 500 ms.
TEST(ChannelHello, AClientRefusedByAServerBacksOffAndLogsItOnce)
{
    qztest::TestEnvironment env;
    BYTE usersGroup[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof usersGroup;
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinUsersSid, nullptr, usersGroup, &size));
    logToThisTest();
    ServedPipe squatter(hostPipePath(), usersGroup, true);
    ASSERT_TRUE(squatter.made());
    const size_t loggedBefore = countInLog("Hello refused");
    ChannelPtr host(qzCmdMsgDuplexChannel::createClient(HostChannelName, QZCR_HOST, QZCR_DESKTOP));
    ASSERT_TRUE(host);
    // The condition is never met, so this just polls host for the full 6 s, the time in which the
    // tries below are counted.
    pollUntil({host}, [] { return false; }, 6000);
    EXPECT_FALSE(host->isConnected());
    // Tries at 0, 0.5, 1.5 and 3.5 s (then 7.5 s); every 500 ms it would be a dozen.
    EXPECT_GE(squatter.clientsSeen(), 2);
    // The pauses double from 0.5 s, which puts four tries within the 6 s. The limits of 2 and 5
    // leave room for a slow machine.
    EXPECT_LE(squatter.clientsSeen(), 5);
    EXPECT_EQ(countInLog("Hello refused"), loggedBefore + 1);
}

TEST(ChannelHub, ServesAtMostItsBoundOfPeersAndTurnsAwayOneMore)
{
    qztest::TestEnvironment env;
    logToThisTest();
    ChannelPtr hub(qzCmdMsgDuplexChannel::createHub(DESKTOP_TO_MANAGER_CHANNEL_NAME, QZCR_MANAGER));
    ASSERT_TRUE(hub);
    const std::wstring path = qzCmdMsgDuplexChannel::pipePathForName(DESKTOP_TO_MANAGER_CHANNEL_NAME);
    std::vector<std::unique_ptr<RawClient>> peers;
    for (size_t i = 0; i < qzCmdMsgDuplexChannel::MaxHubLinks; ++i) {
        // The constructor polls the hub until a new instance can be opened, so the hub can also
        // handle the earlier peers' hellos while the next one connects.
        peers.emplace_back(new RawClient(path, {hub}));
        ASSERT_TRUE(peers.back()->opened()) << i;
        ASSERT_TRUE(peers.back()->send(qzCmdFrame::makeHello(QZCR_LINK, GetCurrentProcessId())));
    }
    // The extra peer can still open the pipe: the hub turns it away after connecting, not by
    // refusing the open.
    RawClient oneMore(path, {hub});
    ASSERT_TRUE(oneMore.opened());
    EXPECT_TRUE(pollUntil({hub}, [&] { return oneMore.dropped(); }, 3000));
    // The first and the last peer stand for the rest; neither has been dropped to make room.
    EXPECT_FALSE(peers.front()->dropped());
    EXPECT_FALSE(peers.back()->dropped());
    EXPECT_EQ(countInLog("one more is turned away"), 1u);
}

// A descriptor with a mandatory label of the given level (none: no label at all).
class LabelledDescriptor
{
public:
    explicit LabelledDescriptor(DWORD level, bool labelled = true)
    {
        // A fresh descriptor has no SACL and so no label, which is the state an unlabelled case
        // needs.
        InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION);
        if (!labelled)
            return;
        SID_IDENTIFIER_AUTHORITY mandatory = SECURITY_MANDATORY_LABEL_AUTHORITY;
        PSID sid = nullptr;
        // The level is the only subauthority: low, 0x1000, makes S-1-16-4096.
        AllocateAndInitializeSid(&mandatory, 1, level, 0, 0, 0, 0, 0, 0, 0, &sid);
        const DWORD sidBytes = GetLengthSid(sid);
        // SidStart is already the first DWORD of the SID, so the size counts up to that field and
        // then the whole SID: 8 + 12 = 20 bytes with one subauthority.
        const DWORD aceBytes = offsetof(SYSTEM_MANDATORY_LABEL_ACE, SidStart) + sidBytes;
        std::vector<BYTE> ace(aceBytes);
        auto* label = reinterpret_cast<SYSTEM_MANDATORY_LABEL_ACE*>(ace.data());
        label->Header.AceType = SYSTEM_MANDATORY_LABEL_ACE_TYPE;
        label->Header.AceSize = static_cast<WORD>(aceBytes);
        label->Mask = SYSTEM_MANDATORY_LABEL_NO_WRITE_UP;
        CopySid(sidBytes, &label->SidStart, sid);
        FreeSid(sid);
        m_acl.resize(sizeof(ACL) + aceBytes + 16);
        PACL acl = reinterpret_cast<PACL>(m_acl.data());
        InitializeAcl(acl, static_cast<DWORD>(m_acl.size()), ACL_REVISION);
        AddAce(acl, ACL_REVISION, MAXDWORD, ace.data(), aceBytes);
        // The descriptor stores the pointer, not a copy, so the ACL must live in m_acl as long as
        // the descriptor is used. Copying the object would leave the copy pointing into the
        // original's buffer.
        SetSecurityDescriptorSacl(&m_descriptor, TRUE, acl, FALSE);
    }
    PSECURITY_DESCRIPTOR get() { return &m_descriptor; }

private:
    SECURITY_DESCRIPTOR m_descriptor;
    std::vector<BYTE> m_acl;
};

// A low-integrity process of this user can create the pipe of a program that is not running; what it
// creates carries its low label. Windows' integrity levels cannot be had under Wine: the decision is
// checked on prepared descriptors.
TEST(ChannelIntegrity, AServerPipeLabelledBelowUsAndBelowMediumIsRefused)
{
    const DWORD untrusted = SECURITY_MANDATORY_UNTRUSTED_RID, low = SECURITY_MANDATORY_LOW_RID,
                medium = SECURITY_MANDATORY_MEDIUM_RID, high = SECURITY_MANDATORY_HIGH_RID,
                system = SECURITY_MANDATORY_SYSTEM_RID;
    // A label is refused only when it is below both the client's own level and medium. So low is
    // refused for a medium client but accepted for a low one, and medium is accepted for a high
    // client. The label value is ignored where labelled is false.
    const struct {
        const char* what;
        bool labelled;
        DWORD label;
        DWORD own;
        bool allowed;
    } cases[] = {
        {"no label, medium client", false, 0, medium, true},
        {"no label, high client", false, 0, high, true},
        {"low label, medium client", true, low, medium, false},
        {"low label, high client", true, low, high, false},
        {"low label, low client", true, low, low, true},
        {"untrusted label, low client", true, untrusted, low, false},
        {"medium label, high client", true, medium, high, true},
        {"medium label, medium client", true, medium, medium, true},
        {"high label, medium client", true, high, medium, true},
        {"system label, medium client", true, system, medium, true},
    };
    for (const auto& c : cases) {
        LabelledDescriptor descriptor(c.label, c.labelled);
        EXPECT_EQ(c.allowed, qzPipeSecurity::integrityAllows(descriptor.get(), c.own)) << c.what;
    }
}

TEST(ChannelIntegrity, OurOwnPipesPassTheCheck)
{
    qztest::TestEnvironment env;
    ChannelPtr server(qzCmdMsgDuplexChannel::createServer(HostChannelName, QZCR_DESKTOP, QZCR_HOST));
    ASSERT_TRUE(server);
    HANDLE pipe = INVALID_HANDLE_VALUE;
    // The handle itself is what gets checked, so the pipe is opened here directly and not through
    // RawClient, which keeps its handle private.
    ASSERT_TRUE(pollUntil({server}, [&] {
        pipe = CreateFileW(hostPipePath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        return pipe != INVALID_HANDLE_VALUE;
    }, 10000));
    // EXPECT rather than ASSERT, so a failure still reaches CloseHandle().
    EXPECT_TRUE(qzPipeSecurity::hasTrustedIntegrity(pipe));
    CloseHandle(pipe);
}

}  // namespace
