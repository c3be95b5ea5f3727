/*
 * Runs one end of a message-mode named pipe with overlapped I/O that moves on only when the owner
 * calls. A server end goes through listen, relisten and pollConnect, a client end through open and
 * start; both then send a hello and post a read. pollRead collects that read, hands the frame to
 * handleFrame and posts the next one. The peer's first frame must be a hello that acceptHello
 * passes. A failed read or check leads to Broken, from which a server end can return through
 * relisten. Pending operations use the object's own buffers, so they are ended before those go.
 */
#include "share/qzPipeConnection.h"
#include "share/CErrLog.h"
#include "share/ShareEnv.h"
#include "share/qzPipeSecurity.h"
#include "share/qzShareConstants.h"

#include <algorithm>

namespace {

const char* const LogSource = ".\\qzPipeConnection";
// Room for several of the largest frames, so a burst never stalls a writer whose reader is busy briefly.
const DWORD PipeBufferBytes = 256 * 1024;
// Bounds how long closing, and so the destructor, waits for a peer that does not read.
const DWORD GoodbyeWaitMs = 100;
const DWORD HelloWaitMs = 2000;
#ifndef PIPE_REJECT_REMOTE_CLIENTS
const DWORD PIPE_REJECT_REMOTE_CLIENTS = 0x00000008;
#endif

void logLine(int line, DWORD code, const std::string& text)
{
    CErrLog::Write(LogSource, line, code, text.c_str());
}

// These codes mean the other end has left. Reads then go to Broken without a log entry, and a
// write only sets m_writeClosed.
bool isPeerGone(DWORD error)
{
    return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED || error == ERROR_NO_DATA;
}

typedef BOOL(WINAPI* CancelIoExFn)(HANDLE, LPOVERLAPPED);

}  // namespace

qzPipeConnection::qzPipeConnection(HANDLE pipe, bool serverEnd, State state)
    : m_pipe(pipe), m_serverEnd(serverEnd), m_state(state), m_readBuffer(qzCmdFrame::MaxFrameBytes)
{
    // Manual-reset events, as GetOverlappedResult requires: the wait in waitWrite must not clear
    // the signal before the result is collected.
    m_connectOv.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_readOv.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_writeOv.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

qzPipeConnection::~qzPipeConnection()
{
    // Comes before the events are closed, because operations still pending signal them when they
    // end.
    closeWithGoodbye();
    CloseHandle(m_connectOv.hEvent);
    CloseHandle(m_readOv.hEvent);
    CloseHandle(m_writeOv.hEvent);
}

std::unique_ptr<qzPipeConnection> qzPipeConnection::listen(const std::wstring& path, bool firstInstance,
                                                           DWORD maxInstances, qzPipeSecurity& security)
{
    SECURITY_ATTRIBUTES* attributes = security.attributes();
    if (!attributes)
        return nullptr;
    DWORD openMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (firstInstance ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
    // In message mode one write is one frame and a read never joins two of them, so the stream
    // needs no length prefix to find where a frame ends.
    DWORD pipeMode = PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT;
    HANDLE pipe = CreateNamedPipeW(path.c_str(), openMode, pipeMode | PIPE_REJECT_REMOTE_CLIENTS, maxInstances,
                                   PipeBufferBytes, PipeBufferBytes, 0, attributes);
    if (pipe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER) {
        // Windows XP does not know the flag; the DACL's deny entry keeps remote clients out there.
        pipe = CreateNamedPipeW(path.c_str(), openMode, pipeMode, maxInstances, PipeBufferBytes, PipeBufferBytes, 0,
                                attributes);
    }
    if (pipe == INVALID_HANDLE_VALUE) {
        logLine(__LINE__, GetLastError(), "CreateNamedPipeW failed (is the name served already?)");
        return nullptr;
    }
    // The connection owns the handle from here on, so a failing relisten closes it through the
    // destructor. Starting as Listening makes relisten skip the disconnect, as there is no client
    // yet.
    std::unique_ptr<qzPipeConnection> connection(new qzPipeConnection(pipe, true, Listening));
    if (!connection->relisten())
        return nullptr;
    return connection;
}

std::unique_ptr<qzPipeConnection> qzPipeConnection::open(const std::wstring& path, DWORD* error)
{
    // SECURITY_IDENTIFICATION lets the server learn who the client is but not act under the
    // client's identity.
    HANDLE pipe = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
        if (error)
            *error = GetLastError();
        return nullptr;
    }
    // A client handle starts in byte mode whatever the server chose; without this switch a read
    // could return parts of several frames.
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (!SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr)) {
        DWORD code = GetLastError();
        logLine(__LINE__, code, "SetNamedPipeHandleState failed");
        CloseHandle(pipe);
        if (error)
            *error = code;
        return nullptr;
    }
    return std::unique_ptr<qzPipeConnection>(new qzPipeConnection(pipe, false, Connected));
}

// Clears what was learned about the previous client, so the next one has to pass the hello again.
// A server end that is not Listening disconnects first, since an instance takes a new client only
// after that.
bool qzPipeConnection::relisten()
{
    if (!m_serverEnd || m_pipe == INVALID_HANDLE_VALUE)
        return false;
    if (m_state != Listening)
        DisconnectNamedPipe(m_pipe);
    m_state = Listening;
    m_helloSent = m_helloReceived = m_goodbyeReceived = m_writeClosed = false;
    m_peerPid = 0;
    m_peerRole = 0;
    m_connectPending = false;
    if (ConnectNamedPipe(m_pipe, &m_connectOv)) {
        m_connectPending = true;  // completed at once; collected by pollConnect
        return true;
    }
    DWORD error = GetLastError();
    if (error == ERROR_NO_DATA) {
        // A client came and left before we listened: clear the instance and listen once more.
        DisconnectNamedPipe(m_pipe);
        if (!ConnectNamedPipe(m_pipe, &m_connectOv))
            error = GetLastError();
    }
    if (error == ERROR_IO_PENDING) {
        m_connectPending = true;
        return true;
    }
    // The client connected before ConnectNamedPipe was called. No operation is pending then, so
    // m_connectPending stays false, the event is set by hand and the state moves on without
    // pollConnect collecting anything.
    if (error == ERROR_PIPE_CONNECTED) {
        SetEvent(m_connectOv.hEvent);
        m_state = Connected;
        return true;
    }
    logLine(__LINE__, error, "ConnectNamedPipe failed");
    m_state = Broken;
    return false;
}

// Never waits for a client, but the call that finds one also sends the hello and can block for up
// to HelloWaitMs. If that write fails, the same call already returns Broken.
qzPipeConnection::State qzPipeConnection::pollConnect(uint32_t localRole)
{
    if (m_state == Listening && m_connectPending) {
        DWORD ignored = 0;
        if (GetOverlappedResult(m_pipe, &m_connectOv, &ignored, FALSE)) {
            m_connectPending = false;
            m_state = Connected;
        } else if (GetLastError() != ERROR_IO_INCOMPLETE) {
            m_connectPending = false;
            m_state = Broken;  // a client that came and went at once; the owner listens again
        }
    }
    if (m_state == Connected && !m_helloSent)
        start(localRole);
    return m_state;
}

void qzPipeConnection::start(uint32_t localRole)
{
    m_connectedTick = GetTickCount();
    if (m_state != Connected || m_helloSent)
        return;
    // Set before the write, so a hello that fails is not tried again on this connection.
    m_helloSent = true;
    if (!write(qzCmdFrame::makeHello(localRole, GetCurrentProcessId()), HelloWaitMs)) {
        breakConnection("The hello could not be written", GetLastError());
        return;
    }
    startRead();
}

void qzPipeConnection::startRead()
{
    if (m_state != Connected || m_readPending)
        return;
    // Set even if ReadFile finishes at once, because pollRead collects both cases through
    // GetOverlappedResult.
    m_readPending = true;
    if (!ReadFile(m_pipe, m_readBuffer.data(), static_cast<DWORD>(m_readBuffer.size()), nullptr, &m_readOv)) {
        DWORD error = GetLastError();
        // ERROR_MORE_DATA means the message is larger than m_readBuffer, which holds the largest
        // frame. The read stays marked as pending, and pollRead then meets the same error and
        // breaks the connection.
        if (error != ERROR_IO_PENDING && error != ERROR_MORE_DATA) {
            m_readPending = false;
            if (isPeerGone(error))
                m_state = Broken;
            else
                breakConnection("ReadFile failed", error);
        }
    }
}

// The limits are checked before a frame is taken, so the last one may pass maxBytes: with maxBytes
// 1000 and frames of 600 bytes, two are taken (1200) and the loop stops. Frames already in out
// count towards maxFrames. The read posted last stays pending for the next call.
void qzPipeConnection::pollRead(std::deque<qzCmdFrame>& out, size_t maxFrames, size_t maxBytes)
{
    size_t bytesTaken = 0;
    while (m_state == Connected && m_readPending && out.size() < maxFrames && bytesTaken < maxBytes) {
        DWORD bytes = 0;
        if (!GetOverlappedResult(m_pipe, &m_readOv, &bytes, FALSE)) {
            DWORD error = GetLastError();
            if (error == ERROR_IO_INCOMPLETE)
                return;
            m_readPending = false;
            if (error == ERROR_OPERATION_ABORTED) {
                startRead();  // cancelled together with a timed-out write (Windows XP)
                continue;
            }
            if (error == ERROR_MORE_DATA)
                breakConnection("Oversized frame received", error);
            else if (isPeerGone(error))
                m_state = Broken;
            else
                breakConnection("Reading the pipe failed", error);
            return;
        }
        m_readPending = false;
        if (!finishRead(bytes, out))
            return;
        bytesTaken += bytes;
        // The next read fills the same m_readBuffer, so it starts only after finishRead has dealt
        // with the current frame.
        startRead();
    }
}

bool qzPipeConnection::finishRead(DWORD bytes, std::deque<qzCmdFrame>& out)
{
    return handleFrame(m_readBuffer.data(), bytes, out);
}

// Returns false only after breaking the connection. A hello, a goodbye or an unknown kind returns
// true without adding to out, so pollRead goes on reading. A second hello breaks the connection
// just as data before the first one does.
bool qzPipeConnection::handleFrame(const char* bytes, DWORD length, std::deque<qzCmdFrame>& out)
{
    qzCmdFrame frame;
    qzCmdFrame::DecodeResult result = qzCmdFrame::decode(bytes, length, frame);
    if (result != qzCmdFrame::Decoded) {
        breakConnection(result == qzCmdFrame::TooLarge ? "Oversized frame received" : "Malformed frame received",
                        static_cast<DWORD>(result));
        return false;
    }
    if (frame.kind == qzCmdFrame::KindHello) {
        if (m_helloReceived || !acceptHello(frame)) {
            breakConnection("Hello refused", static_cast<DWORD>(frame.number));
            return false;
        }
        m_helloReceived = true;
        return true;
    }
    if (!m_helloReceived) {
        breakConnection("Data before the hello", frame.kind);
        return false;
    }
    if (frame.kind == qzCmdFrame::KindBye) {
        // The state stays Connected, so frames can still be read, but isReady turns false.
        m_goodbyeReceived = true;
        return true;
    }
    if (!isKnownQZCmdMsg(frame.kind)) {
        logLine(__LINE__, frame.kind, "Command of unknown kind dropped");
        return true;
    }
    out.push_back(std::move(frame));
    return true;
}

bool qzPipeConnection::acceptHello(const qzCmdFrame& frame)
{
    uint32_t role = 0;
    uint32_t version = 0;
    if (!frame.readHello(role, version) || version != qzCmdFrame::ProtocolVersion)
        return false;
    if (!m_acceptedRoles.empty() &&
        std::find(m_acceptedRoles.begin(), m_acceptedRoles.end(), role) == m_acceptedRoles.end())
        return false;
    DWORD claimed = static_cast<DWORD>(frame.number);
    // The id in the hello is only a claim, so it is compared with the one the system reports for
    // the other end. 0 means the system gave none, and the comparison is skipped.
    DWORD actual = m_serverEnd ? qzPipeSecurity::clientProcessId(m_pipe) : qzPipeSecurity::serverProcessId(m_pipe);
    if (actual != 0 && actual != claimed)
        return false;
    // The DACL keeps other users from a server; a client checks that the pipe belongs to this user (a pipe
    // another user created first under our name), that no low-integrity process of this user made it, and
    // that the server runs as this user.
    if (!m_serverEnd && (!qzPipeSecurity::isOwnedByCurrentUser(m_pipe) || !qzPipeSecurity::hasTrustedIntegrity(m_pipe) ||
                         !qzPipeSecurity::isSameUser(claimed)))
        return false;
    m_peerRole = role;
    m_peerPid = claimed;
    return true;
}

// The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000100
// it gives 0x200, or 512 ms.
void qzPipeConnection::dropIfSilentFor(DWORD boundMs)
{
    if (m_state == Connected && m_helloSent && !m_helloReceived && GetTickCount() - m_connectedTick > boundMs)
        breakConnection("No hello within the time allowed", boundMs);
}

void qzPipeConnection::breakConnection(const char* why, DWORD code)
{
    if (m_logsBreaks)
        logLine(__LINE__, code, why);
    m_state = Broken;
    // CancelIo reaches only operations started by the calling thread, so this must run on the
    // thread that posted the read. The wait below then lets the read end before m_readBuffer and
    // m_readOv are used again.
    CancelIo(m_pipe);
    DWORD ignored = 0;
    if (m_readPending)
        GetOverlappedResult(m_pipe, &m_readOv, &ignored, TRUE);
    m_readPending = false;
    if (m_serverEnd)
        DisconnectNamedPipe(m_pipe);
}

// Returns only once the operation has ended, by completion or cancellation, which is why one
// m_writeBuffer and one m_writeOv are enough. A failure leaves the state Connected; only a
// departed peer closes the writing side.
bool qzPipeConnection::write(const qzCmdFrame& frame, DWORD timeoutMs)
{
    if (m_state != Connected || m_writeClosed)
        return false;
    m_writeBuffer = frame.encode();
    if (!WriteFile(m_pipe, m_writeBuffer.data(), static_cast<DWORD>(m_writeBuffer.size()), nullptr, &m_writeOv)) {
        DWORD error = GetLastError();
        if (error != ERROR_IO_PENDING) {
            // Frames the peer wrote before leaving are still to be read: only writing ends here.
            if (isPeerGone(error))
                m_writeClosed = true;
            else
                logLine(__LINE__, error, "WriteFile failed");
            return false;
        }
    }
    return waitWrite(timeoutMs);
}

bool qzPipeConnection::waitWrite(DWORD timeoutMs)
{
    if (WaitForSingleObject(m_writeOv.hEvent, timeoutMs) == WAIT_TIMEOUT) {
        cancelWrite();
        logLine(__LINE__, timeoutMs, "The peer did not take a frame in time; not sent");
    }
    // After a timeout this waits for the cancelled write to end, as the system may use the buffer
    // until then. A cancelled write fails here without setting m_writeClosed, so later frames can
    // still be sent.
    DWORD written = 0;
    if (!GetOverlappedResult(m_pipe, &m_writeOv, &written, TRUE)) {
        if (isPeerGone(GetLastError()))
            m_writeClosed = true;
        return false;
    }
    return written == m_writeBuffer.size();
}

void qzPipeConnection::cancelWrite()
{
    // Looked up at run time because Windows XP lacks CancelIoEx, which can end the write alone and
    // leave the pending read in place.
    CancelIoExFn cancelIoEx = qzshare::loadProc<CancelIoExFn>(GetModuleHandleW(L"kernel32.dll"), "CancelIoEx");
    if (cancelIoEx)
        cancelIoEx(m_pipe, &m_writeOv);
    else
        CancelIo(m_pipe);  // also cancels the read, which pollRead then restarts
}

// A second call finds no handle and does nothing, so the owner may close early and still destroy
// the object later.
void qzPipeConnection::closeWithGoodbye()
{
    if (m_pipe == INVALID_HANDLE_VALUE)
        return;
    if (m_state == Connected && m_helloSent)
        write(qzCmdFrame::makeBye(), GoodbyeWaitMs);
    // Both waits follow the cancel and precede CloseHandle: an operation still running could write
    // into this object after it is destroyed.
    CancelIo(m_pipe);
    DWORD ignored = 0;
    if (m_readPending)
        GetOverlappedResult(m_pipe, &m_readOv, &ignored, TRUE);
    if (m_connectPending && m_state == Listening)
        GetOverlappedResult(m_pipe, &m_connectOv, &ignored, TRUE);
    m_readPending = m_connectPending = false;
    // No DisconnectNamedPipe: it would discard what the peer has not read yet.
    CloseHandle(m_pipe);
    m_pipe = INVALID_HANDLE_VALUE;
    m_state = Broken;
}
