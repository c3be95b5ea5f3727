/*
 * Carries commands between processes over named pipes, as a server with one peer, a hub with many,
 * or a client that keeps reconnecting. Nothing here starts a thread: the public calls drive
 * poll(), which accepts, reads and reconnects, and readFrom() puts arriving commands into one
 * bounded queue. Dispatching takes them from that queue and hands them to the handler of this
 * channel or of a fallback. Sending writes directly to the ready connection. Closing empties the
 * state but keeps the Impl, so later calls still find an object that reports itself closed.
 */
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/qzCmdFrame.h"
#include "share/qzPipeConnection.h"
#include "share/qzPipeSecurity.h"

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace {

const char* const LogSource = ".\\qzCmdMsgDuplexChannel";
// Commands read ahead of delivery; beyond this the pipe holds them and the writer waits.
const size_t WaitingCap = 256;
// The count alone would allow 256 payloads of 64 KiB, which is 16 MiB.
const size_t WaitingBytesCap = 1024 * 1024;
// Retry pace of a client inside a waiting call.
const DWORD WaitingRetryMs = 50;
const DWORD WaitingStepMs = 5;
// How long a client that just attached waits for the server's hello, so that the call that attached it
// (often a lone isConnected before a report) already finds the channel connected; the servers answer
// from their 50 ms dispatch timers.
const DWORD HandshakeWaitMs = 250;

// Counted per thread, so a handler running on one thread does not stop dispatching on another.
thread_local int t_dispatchDepth = 0;

void logLine(int line, DWORD code, const std::string& text)
{
    CErrLog::Write(LogSource, line, code, text.c_str());
}

std::wstring presenceName(EnumQZChannelRole role)
{
    return CShareInfo::GetKernelObjectName(role == QZCR_MANAGER ? L"presence.manager" : L"presence.desktop");
}

bool rolesAnnouncePresence(EnumQZChannelRole role)
{
    return role == QZCR_DESKTOP || role == QZCR_MANAGER;
}

bool isPresent(EnumQZChannelRole role)
{
    // presenceName gives every role except the manager the desktop's name, so without this test a
    // host would seem present whenever a desktop program runs.
    if (!rolesAnnouncePresence(role))
        return false;
    // The existence of the event is the whole message; nobody sets or waits for it. Windows
    // removes it when its last handle closes, so a crashed program does not stay present.
    HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, presenceName(role).c_str());
    if (!event)
        return false;
    CloseHandle(event);
    return true;
}

// The process last seen at the other end, kept after its connection ends.
struct PeerRecord
{
    DWORD pid = 0;
    HANDLE process = nullptr;
    bool goodbye = false;

    ~PeerRecord() { reset(); }
    void set(DWORD newPid)
    {
        reset();
        pid = newPid;
        // While this handle is open Windows does not give the process id to another process, so
        // running() cannot mistake a newcomer for the old peer.
        process = OpenProcess(SYNCHRONIZE, FALSE, newPid);
        if (!process)
            logLine(__LINE__, GetLastError(), "OpenProcess of the channel's peer failed");
    }
    void reset()
    {
        if (process)
            CloseHandle(process);
        process = nullptr;
        pid = 0;
        goodbye = false;
    }
    bool known() const { return pid != 0; }
    // A process handle becomes signalled when the process ends, so a timeout after zero
    // milliseconds means it is still running. Without a handle the answer is false.
    bool running() const { return process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }
};

struct Link
{
    std::unique_ptr<qzPipeConnection> connection;
    bool noted = false;  // its hello has been taken into the peer record
};

struct WaitingCommand
{
    qzCmdFrame frame;
    DWORD senderPid;
    int senderRole;
};

// Counts in the constructor and the destructor, so the depth is restored even when a handler
// throws.
class DispatchDepthGuard
{
public:
    DispatchDepthGuard() { ++t_dispatchDepth; }
    ~DispatchDepthGuard() { --t_dispatchDepth; }
};

}  // namespace

struct qzCmdMsgDuplexChannel::Impl
{
    enum Mode { Server, Hub, Client };

    Mode mode;
    std::string name;
    std::wstring path;
    EnumQZChannelRole localRole;
    EnumQZChannelRole peerRole;
    qzPipeSecurity security;
    Link single;               // server: its pipe instance; client: its connection (may be empty)
    std::unique_ptr<qzPipeConnection> listener;  // hub: the instance waiting for the next peer
    std::vector<Link> hubLinks;                  // hub: the attached peers
    // Borrowed from an entry of hubLinks. It survives the vector's reallocation because the
    // connection itself lives on the heap, but it must be cleared before that entry is erased.
    qzPipeConnection* hubMain = nullptr;         // hub: the newest desktop peer's connection
    PeerRecord peer;
    std::deque<WaitingCommand> waiting;
    size_t waitingBytes = 0;  // payload bytes in waiting
    // At most one of processor and func is set, since each setter clears the other.
    qzICmdProcess* processor = nullptr;
    qzCmdProcessFunc func = nullptr;
    HANDLE presence = nullptr;
    // Tick count of the client's last open or of the hub's last try to create a listener; both
    // pace their retries by it.
    DWORD lastOpenAttempt = 0;
    bool attemptedOnce = false;
    DWORD lastOpenError = 0;
    // Client: the pause before the next try after a server refused it (0: none), and when that was last logged.
    DWORD refusedBackoffMs = 0;
    DWORD lastRefusalLogged = 0;
    bool refusalLoggedOnce = false;
    // Hub: when turning away a peer beyond the bound was last logged.
    DWORD lastTurnedAwayLogged = 0;
    bool turnedAwayLoggedOnce = false;
    bool closed = false;

    Impl(Mode m, const std::string& n, const std::wstring& p, EnumQZChannelRole local, EnumQZChannelRole remote)
        : mode(m), name(n), path(p), localRole(local), peerRole(remote)
    {
    }

    bool start();
    void poll(DWORD clientRetryMs);
    void pollServer();
    void pollHub();
    void pollClient(DWORD retryMs);
    void attemptOpen();
    void noteRefusal();
    bool refusalLogDue() const;
    void turnAway(std::unique_ptr<qzPipeConnection>& connection);
    std::unique_ptr<qzPipeConnection> listenForHubPeer(bool firstInstance);
    void readFrom(Link& link);
    qzPipeConnection* readyConnection();
    qzPipeConnection* waitReady(DWORD timeoutMs);
    bool peerEndedForGood();
    void closeAll();
};

bool qzCmdMsgDuplexChannel::Impl::start()
{
    if (rolesAnnouncePresence(localRole)) {
        presence = CreateEventW(nullptr, TRUE, FALSE, presenceName(localRole).c_str());
        // Only logged: the channel works without the event, but other processes cannot then see
        // this role through it.
        if (!presence)
            logLine(__LINE__, GetLastError(), "CreateEventW of the presence event failed");
    }
    switch (mode) {
    case Server:
        single.connection = qzPipeConnection::listen(path, true, 1, security);
        if (!single.connection)
            return false;
        single.connection->setAcceptedPeerRoles({static_cast<uint32_t>(peerRole)});
        return true;
    case Hub:
        listener = listenForHubPeer(true);
        return listener != nullptr;
    case Client:
        // A client is created successfully even when no server exists yet; later polls go on
        // trying.
        attemptOpen();
        return true;
    }
    return false;
}

void qzCmdMsgDuplexChannel::Impl::poll(DWORD clientRetryMs)
{
    if (closed)
        return;
    switch (mode) {
    case Server:
        pollServer();
        break;
    case Hub:
        pollHub();
        break;
    case Client:
        pollClient(clientRetryMs);
        break;
    }
}

void qzCmdMsgDuplexChannel::Impl::pollServer()
{
    qzPipeConnection* connection = single.connection.get();
    if (!connection)
        return;
    if (connection->pollConnect(localRole) == qzPipeConnection::Connected) {
        readFrom(single);
        // Runs after the read, so a hello that has just arrived is taken in before the silence is
        // judged.
        connection->dropIfSilentFor(HelloWaitMs);
    }
    if (connection->state() == qzPipeConnection::Broken) {
        // The pipe instance is used again for the next peer, whose hello must be noted afresh. The
        // peer record is left alone and still describes the last process.
        single.noted = false;
        if (!connection->relisten()) {
            logLine(__LINE__, 0, "The channel " + name + " cannot listen again");
            // Later polls return at the null test above, so this channel gets no further peer.
            single.connection.reset();
        }
    }
}

void qzCmdMsgDuplexChannel::Impl::pollHub()
{
    // Without a listener no new peer can attach, so creation is retried here, but at most once per
    // ClientRetryMs because poll runs often.
    if (!listener && GetTickCount() - lastOpenAttempt >= ClientRetryMs) {
        lastOpenAttempt = GetTickCount();
        listener = listenForHubPeer(false);
    }
    // Each accepted peer takes the listener with it and a new one replaces it, so one poll can
    // take in several peers. The loop ends when the current instance is still waiting, is broken,
    // or meets the limit on links.
    while (listener) {
        qzPipeConnection::State state = listener->pollConnect(localRole);
        if (state == qzPipeConnection::Listening)
            break;
        if (state == qzPipeConnection::Broken) {
            if (!listener->relisten())
                listener.reset();
            break;
        }
        if (hubLinks.size() >= MaxHubLinks) {
            turnAway(listener);
            break;
        }
        Link link;
        link.connection = std::move(listener);
        hubLinks.push_back(std::move(link));
        lastOpenAttempt = GetTickCount();
        listener = listenForHubPeer(false);
    }
    for (Link& link : hubLinks) {
        readFrom(link);
        link.connection->dropIfSilentFor(HelloWaitMs);
    }
    // Goes from the back, so erasing an entry does not move those still to be visited.
    for (size_t i = hubLinks.size(); i-- > 0;) {
        if (hubLinks[i].connection->state() != qzPipeConnection::Broken)
            continue;
        // The slot then stays empty until another desktop peer's hello arrives; links noted
        // earlier are not promoted.
        if (hubLinks[i].connection.get() == hubMain)
            hubMain = nullptr;
        hubLinks.erase(hubLinks.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

std::unique_ptr<qzPipeConnection> qzCmdMsgDuplexChannel::Impl::listenForHubPeer(bool firstInstance)
{
    std::unique_ptr<qzPipeConnection> connection =
        qzPipeConnection::listen(path, firstInstance, PIPE_UNLIMITED_INSTANCES, security);
    if (connection)
        connection->setAcceptedPeerRoles({QZCR_DESKTOP, QZCR_LINK, QZCR_HOST});
    return connection;
}

// The instance stays this hub's: the peer is disconnected and the next one is waited for.
void qzCmdMsgDuplexChannel::Impl::turnAway(std::unique_ptr<qzPipeConnection>& connection)
{
    const DWORD now = GetTickCount();
    // Limits the log to one line per ClientRetryMaxMs, as a peer that keeps trying would otherwise
    // fill it.
    if (!turnedAwayLoggedOnce || now - lastTurnedAwayLogged >= ClientRetryMaxMs) {
        logLine(__LINE__, static_cast<DWORD>(MaxHubLinks), "The channel " + name + " serves as many peers as it may; one more is turned away");
        turnedAwayLoggedOnce = true;
        lastTurnedAwayLogged = now;
    }
    if (!connection->relisten())
        connection.reset();
}

void qzCmdMsgDuplexChannel::Impl::pollClient(DWORD retryMs)
{
    if (single.connection && single.connection->state() == qzPipeConnection::Broken) {
        // Ending before any hello counts as a refusal and lengthens the pause; a connection that
        // did say hello is retried at the normal pace.
        if (!single.connection->helloReceived())
            noteRefusal();
        single.connection.reset();
    }
    // The longer pause wins, so a waiting call that polls with WaitingRetryMs still respects the
    // backoff after a refusal.
    const DWORD pause = retryMs > refusedBackoffMs ? retryMs : refusedBackoffMs;
    // Unsigned subtraction gives the right elapsed time even when the tick count wraps: 5 -
    // 0xFFFFFFFB is 10.
    if (!single.connection && (!attemptedOnce || GetTickCount() - lastOpenAttempt >= pause))
        attemptOpen();
    if (single.connection) {
        readFrom(single);
        single.connection->dropIfSilentFor(HelloWaitMs);
        if (single.connection->helloReceived())
            refusedBackoffMs = 0;
    }
}

// A server that refuses us (a squatter, a stale program) would otherwise be met again every half second.
void qzCmdMsgDuplexChannel::Impl::noteRefusal()
{
    // Writes no log line itself. It restarts the interval that refusalLogDue() measures, and
    // attemptOpen passes that answer to the next connection.
    if (refusalLogDue()) {
        refusalLoggedOnce = true;
        lastRefusalLogged = GetTickCount();
    }
    // Successive refusals pause for ClientRetryMs, then twice and four times that, up to
    // ClientRetryMaxMs. A hello from the server sets the pause back to zero in pollClient.
    const DWORD doubled = refusedBackoffMs ? refusedBackoffMs * 2 : ClientRetryMs;
    refusedBackoffMs = doubled < ClientRetryMaxMs ? doubled : ClientRetryMaxMs;
}

bool qzCmdMsgDuplexChannel::Impl::refusalLogDue() const
{
    return !refusalLoggedOnce || GetTickCount() - lastRefusalLogged >= ClientRetryMaxMs;
}

void qzCmdMsgDuplexChannel::Impl::attemptOpen()
{
    attemptedOnce = true;
    lastOpenAttempt = GetTickCount();
    DWORD error = 0;
    std::unique_ptr<qzPipeConnection> connection = qzPipeConnection::open(path, &error);
    if (!connection) {
        // A server that is not there yet, or busy with another client, is the normal case of waiting.
        if (error != lastOpenError && error != ERROR_FILE_NOT_FOUND && error != ERROR_PIPE_BUSY)
            logLine(__LINE__, error, "Opening the channel " + name + " failed");
        // Stored for the unlogged errors too. A repeated failure is logged once, but the same
        // failure is logged again after a spell of "not found".
        lastOpenError = error;
        return;
    }
    lastOpenError = 0;
    connection->setAcceptedPeerRoles({static_cast<uint32_t>(peerRole)});
    connection->setLogsBreaks(refusalLogDue());
    connection->start(localRole);
    single.connection = std::move(connection);
    // The flag belongs to the connection just replaced; left true, the new server's hello would
    // not reach the peer record.
    single.noted = false;
    DWORD started = GetTickCount();
    // Blocks the caller for about HandshakeWaitMs at most. It ends early when the connection is
    // ready or no longer connected; a broken one is cleaned up by the next pollClient.
    for (;;) {
        readFrom(single);
        qzPipeConnection* attached = single.connection.get();
        if (attached->isReady() || attached->state() != qzPipeConnection::Connected ||
            GetTickCount() - started >= HandshakeWaitMs)
            break;
        Sleep(WaitingStepMs);
    }
}

void qzCmdMsgDuplexChannel::Impl::readFrom(Link& link)
{
    qzPipeConnection* connection = link.connection.get();
    // With either limit reached nothing is read, so commands stay in the pipe until some are
    // dispatched. Otherwise only the room left is passed on: with 250 commands waiting, the count
    // limit given is 6.
    if (waiting.size() < WaitingCap && waitingBytes < WaitingBytesCap) {
        std::deque<qzCmdFrame> frames;
        connection->pollRead(frames, WaitingCap - waiting.size(), WaitingBytesCap - waitingBytes);
        for (qzCmdFrame& frame : frames) {
            // Added before the move below, which takes the payload out of frame.
            waitingBytes += frame.payload.size();
            // Sender and role are stored with each command because it may be delivered after its
            // connection has gone.
            waiting.push_back(WaitingCommand{std::move(frame), connection->peerPid(),
                                             static_cast<int>(connection->peerRole())});
        }
    }
    // Done once per connection: peer.set() also clears the goodbye mark and opens the process
    // anew, so repeating it on each poll would lose a goodbye.
    if (connection->helloReceived() && !link.noted) {
        link.noted = true;
        if (mode != Hub) {
            peer.set(connection->peerPid());
        } else if (connection->peerRole() == QZCR_DESKTOP) {
            // The latest desktop peer to say hello replaces an earlier one as the target of sends.
            // Links and hosts are read from but do not become the main peer.
            hubMain = connection;
            peer.set(connection->peerPid());
        }
    }
    // A goodbye from another of the hub's peers must not mark the desktop program as gone.
    bool isMain = mode == Hub ? connection == hubMain : true;
    if (isMain && link.noted && connection->goodbyeReceived())
        peer.goodbye = true;
}

qzPipeConnection* qzCmdMsgDuplexChannel::Impl::readyConnection()
{
    // A hub's sends therefore go to its main desktop peer alone, and its other peers do not make
    // it count as connected.
    qzPipeConnection* connection = mode == Hub ? hubMain : single.connection.get();
    return connection && connection->isReady() ? connection : nullptr;
}

bool qzCmdMsgDuplexChannel::Impl::peerEndedForGood()
{
    // Only a server's peer (one widget host per channel) never comes back; a client's server or a hub's
    // desktop program may be started again while we wait.
    return mode == Server && peer.known() && !peer.running();
}

qzPipeConnection* qzCmdMsgDuplexChannel::Impl::waitReady(DWORD timeoutMs)
{
    DWORD started = GetTickCount();
    for (;;) {
        // Polls before looking at the time, so even a timeout of zero gets one full attempt. The
        // tests below then stop early when waiting longer cannot help.
        poll(WaitingRetryMs);
        if (qzPipeConnection* connection = readyConnection())
            return connection;
        if (closed || peerEndedForGood())
            return nullptr;
        if (GetTickCount() - started >= timeoutMs)
            return nullptr;
        Sleep(WaitingStepMs);
    }
}

void qzCmdMsgDuplexChannel::Impl::closeAll()
{
    // Set first, and poll() returns at once when it is set, so nothing is opened again afterwards.
    closed = true;
    // Cleared before the links that own the connection are destroyed.
    hubMain = nullptr;
    hubLinks.clear();
    listener.reset();
    single.connection.reset();
    // Commands not yet delivered are dropped.
    waiting.clear();
    waitingBytes = 0;
    peer.reset();
    if (presence)
        CloseHandle(presence);
    presence = nullptr;
}

// ---- the channel ----

qzCmdMsgDuplexChannel::qzCmdMsgDuplexChannel(Impl* impl) : m_impl(impl)
{
}

// close() does the actual teardown, since Impl has no destructor of its own that would close the
// presence handle.
qzCmdMsgDuplexChannel::~qzCmdMsgDuplexChannel()
{
    close();
    delete m_impl;
}

qzCmdMsgDuplexChannel* qzCmdMsgDuplexChannel::open(int mode, const char* name, EnumQZChannelRole localRole,
                                                   EnumQZChannelRole peerRole)
{
    std::wstring path = pipePathForName(name);
    if (path.empty()) {
        logLine(__LINE__, 0, std::string("Invalid channel name: ") + (name ? name : "(null)"));
        return nullptr;
    }
    std::unique_ptr<Impl> impl(new Impl(static_cast<Impl::Mode>(mode), name, path, localRole, peerRole));
    if (!impl->start()) {
        // start() may have created the presence event before the pipe failed. Left open, it would
        // announce a role that has no channel.
        impl->closeAll();
        return nullptr;
    }
    return new qzCmdMsgDuplexChannel(impl.release());
}

qzCmdMsgDuplexChannel* qzCmdMsgDuplexChannel::createServer(const char* name, EnumQZChannelRole localRole,
                                                           EnumQZChannelRole peerRole)
{
    return open(Impl::Server, name, localRole, peerRole);
}

qzCmdMsgDuplexChannel* qzCmdMsgDuplexChannel::createHub(const char* name, EnumQZChannelRole localRole)
{
    return open(Impl::Hub, name, localRole, QZCR_DESKTOP);
}

qzCmdMsgDuplexChannel* qzCmdMsgDuplexChannel::createClient(const char* name, EnumQZChannelRole localRole,
                                                           EnumQZChannelRole peerRole)
{
    return open(Impl::Client, name, localRole, peerRole);
}

bool qzCmdMsgDuplexChannel::sendMsg(qzCmdMsg* msg, bool waitForPeer)
{
    if (!msg)
        return false;
    // Gives up the caller's reference on every return below, sent or not, so a caller must not
    // touch the command afterwards unless it holds another reference.
    struct Releaser
    {
        qzCmdMsg* msg;
        ~Releaser() { msg->Release(); }
    } taken{msg};
    if (m_impl->closed)
        return false;
    if (!msg->isSendable()) {
        logLine(__LINE__, msg->getMsg(), "Command not sent: its payload was refused");
        return false;
    }
    if (!isKnownQZCmdMsg(msg->getMsg())) {
        logLine(__LINE__, msg->getMsg(), "Command of unknown kind not sent");
        return false;
    }
    // Brings the state up to date first, so that a peer which has just attached is found without
    // waiting.
    m_impl->poll(ClientRetryMs);
    qzPipeConnection* connection = m_impl->readyConnection();
    if (!connection && waitForPeer) {
        connection = m_impl->waitReady(ConnectWaitMs);
        // Logged only for callers that asked to wait; for the others a missing peer just returns
        // false.
        if (!connection)
            logLine(__LINE__, msg->getMsg(), "Command not sent: no peer on " + m_impl->name);
    }
    if (!connection)
        return false;
    qzCmdFrame frame;
    frame.kind = static_cast<uint16_t>(msg->getMsg());
    frame.number = msg->getWidgetDatabaseID();
    // Follows m_hasPayload and not the length, so an empty string arrives as a payload of zero
    // bytes.
    if (msg->m_hasPayload) {
        frame.flags = qzCmdFrame::FlagPayload;
        frame.payload.assign(msg->m_payload, msg->m_payloadBytes);
    }
    return connection->write(frame, WriteWaitMs);
}

bool qzCmdMsgDuplexChannel::isConnected()
{
    m_impl->poll(ClientRetryMs);
    return m_impl->readyConnection() != nullptr;
}

bool qzCmdMsgDuplexChannel::isPeerAlive()
{
    m_impl->poll(ClientRetryMs);
    if (m_impl->closed)
        return false;
    const PeerRecord& peer = m_impl->peer;
    // A running process that said goodbye does not count by itself. The answer then depends on the
    // presence event, which any process of that role may hold.
    if (peer.known() && !peer.goodbye && peer.running())
        return true;
    return isPresent(m_impl->peerRole);
}

void qzCmdMsgDuplexChannel::setCmdProcess(qzICmdProcess* processor)
{
    m_impl->processor = processor;
    m_impl->func = nullptr;
}

void qzCmdMsgDuplexChannel::setCmdProcessFunc(qzCmdProcessFunc func)
{
    m_impl->func = func;
    m_impl->processor = nullptr;
}

bool qzCmdMsgDuplexChannel::hasCmdHandler() const
{
    return m_impl->processor || m_impl->func;
}

bool qzCmdMsgDuplexChannel::isDispatching()
{
    return t_dispatchDepth > 0;
}

void qzCmdMsgDuplexChannel::dispatchCmdMsgs()
{
    // A handler may call back into dispatching, for instance from a message loop of its own. The
    // depth is shared by all channels of the thread, so such a nested call delivers nothing and
    // the commands keep their order.
    if (isDispatching())
        return;
    m_impl->poll(ClientRetryMs);
    // Bounds this call to the commands waiting now, so handlers whose own calls read in more
    // cannot keep the loop going; the rest wait for the next dispatch.
    size_t waiting = m_impl->waiting.size();
    if (waiting > 0)
        dispatchCmdMsgsTo(nullptr, static_cast<int>(waiting));
}

int qzCmdMsgDuplexChannel::dispatchCmdMsgsTo(qzCmdMsgDuplexChannel* fallback, int maxCount)
{
    if (isDispatching())
        return 0;
    m_impl->poll(ClientRetryMs);
    // The channel's own handler comes first and the fallback's is used only when there is none.
    // With neither, the commands stay queued.
    qzCmdMsgDuplexChannel* owner = hasCmdHandler() ? this : (fallback && fallback->hasCmdHandler() ? fallback : nullptr);
    if (!owner)
        return 0;
    // A handler may free either channel; both stay valid until the loop is done.
    AddRef();
    owner->AddRef();
    // Drops both references on every exit, including an exception from a handler. When owner is
    // this channel, it was counted twice and is released twice.
    struct Keeper
    {
        qzCmdMsgDuplexChannel* a;
        qzCmdMsgDuplexChannel* b;
        ~Keeper()
        {
            b->Release();
            a->Release();
        }
    } keep{this, owner};
    int delivered = 0;
    // All conditions are tested again each time, because a handler may remove itself or close the
    // channel, which empties the queue.
    while (delivered < maxCount && !m_impl->waiting.empty() && owner->hasCmdHandler()) {
        // The command leaves the queue and the byte count before its handler runs, as the handler
        // may itself change the queue by closing or polling the channel.
        WaitingCommand command = std::move(m_impl->waiting.front());
        m_impl->waiting.pop_front();
        m_impl->waitingBytes -= command.frame.payload.size();
        qzCmdMsg* msg = new qzCmdMsg();
        msg->setMsg(static_cast<EnumQZCmdMsg>(command.frame.kind));
        msg->setWidgetDatabaseID(command.frame.number);
        if (command.frame.hasPayload())
            msg->adoptReceivedPayload(command.frame.payload.data(), command.frame.payload.size());
        // Names the receiving channel even when the fallback's handler gets the command, so a
        // reply goes back to the right peer.
        msg->setOrigin(this, command.senderPid, command.senderRole);
        ++delivered;
        owner->deliver(msg, owner);
    }
    return delivered;
}

void qzCmdMsgDuplexChannel::deliver(qzCmdMsg* msg, qzCmdMsgDuplexChannel* handlerOwner)
{
    DispatchDepthGuard depth;
    Impl* impl = handlerOwner->m_impl;
    // The command's reference passes to the handler, which has to release it. Only without a
    // handler is it released here.
    if (impl->processor)
        impl->processor->process(msg);
    else if (impl->func)
        impl->func(msg);
    else
        msg->Release();
}

bool qzCmdMsgDuplexChannel::waitForConnection(DWORD timeoutMs)
{
    if (m_impl->closed)
        return false;
    m_impl->poll(ClientRetryMs);
    return m_impl->readyConnection() || m_impl->waitReady(timeoutMs);
}

void qzCmdMsgDuplexChannel::poll()
{
    m_impl->poll(ClientRetryMs);
}

void qzCmdMsgDuplexChannel::close()
{
    // Can be called repeatedly; the destructor calls it again after an explicit close.
    if (!m_impl->closed)
        m_impl->closeAll();
}

bool qzCmdMsgDuplexChannel::isClosed() const
{
    return m_impl->closed;
}

size_t qzCmdMsgDuplexChannel::getWaitingCount()
{
    // Reads from the pipe first, so the count includes commands that have just arrived. Those
    // still held back in the pipe by the queue limits are not counted.
    m_impl->poll(ClientRetryMs);
    return m_impl->waiting.size();
}

DWORD qzCmdMsgDuplexChannel::getPeerProcessId()
{
    m_impl->poll(ClientRetryMs);
    // Stays set after the connection ends. It is 0 before the first noted hello and after close;
    // on a hub it belongs to the latest desktop peer.
    return m_impl->peer.pid;
}

const std::string& qzCmdMsgDuplexChannel::getName() const
{
    return m_impl->name;
}

EnumQZChannelRole qzCmdMsgDuplexChannel::getLocalRole() const
{
    return m_impl->localRole;
}

EnumQZChannelRole qzCmdMsgDuplexChannel::getPeerRole() const
{
    return m_impl->peerRole;
}

std::wstring qzCmdMsgDuplexChannel::pipePathForName(const char* name)
{
    if (!name || !*name)
        return std::wstring();
    size_t length = std::strlen(name);
    if (length > MaxNameLength)
        return std::wstring();
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // Control characters and both slashes are refused. A backslash separates the parts of a
        // pipe path and may not occur in the pipe's own name.
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '/')
            return std::wstring();
    }
    if (!isValidUtf8(name, length))
        return std::wstring();
    std::wstring sid = CShareInfo::GetUserSidString();
    if (sid.empty())
        return std::wstring();
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    // User, session and instance suffix are part of the name, so equal channel names used by
    // different users or sessions lead to different pipes. Both ends must build the same string to
    // meet.
    std::wstring leaf = L"qz." + sid + L"." + std::to_wstring(session) + CShareInfo::GetInstanceSuffix() + L"." +
                        convertUtf8ToWstring(name);
    // Windows limits the whole pipe name, prefix included, to 256 characters, so the length is
    // measured on the finished path.
    const size_t maxPath = 256;
    std::wstring path = L"\\\\.\\pipe\\" + leaf;
    // The loop above saw only the caller's name; this also covers the parts added around it.
    if (leaf.find(L'\\') != std::wstring::npos || path.size() > maxPath)
        return std::wstring();
    return path;
}
