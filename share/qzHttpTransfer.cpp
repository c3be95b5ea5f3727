/*
 * Runs one blocking WinINet exchange on a worker thread and passes the results to a reader through
 * fields guarded by m_lock. The worker sends the body, publishes the reply's head, then queues
 * body chunks, signalling m_changed at each step. The reader answers that signal by calling
 * takeHead and takeChunks, and emptying the queue signals m_room for a worker that waits for
 * space. The outcome is recorded by finish, while cancel only raises a flag that the worker looks
 * at between its blocking calls.
 */
#include "share/qzHttpTransfer.h"

#include "share/Utf8StringRet.h"

#include <wininet.h>

#include <algorithm>

namespace {

const DWORD SendChunk = 64 * 1024;
const DWORD MaxHeaderChars = 64 * 1024;

// Closes a WinINet handle at scope end.
struct InetHandle
{
    HINTERNET handle = nullptr;
    ~InetHandle()
    {
        if (handle)
            InternetCloseHandle(handle);
    }
};

// The receive limit also serves for sending. The connection and the request each get these values,
// because exchange calls this once for either handle.
void setTimeouts(HINTERNET handle, DWORD connectMs, DWORD receiveMs)
{
    InternetSetOptionW(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof(connectMs));
    InternetSetOptionW(handle, INTERNET_OPTION_SEND_TIMEOUT, &receiveMs, sizeof(receiveMs));
    InternetSetOptionW(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof(receiveMs));
    InternetSetOptionW(handle, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &receiveMs, sizeof(receiveMs));
}

// Must be called directly after the failed call, since another API call in between could replace
// the thread's last error.
std::string lastErrorText(const char* call)
{
    DWORD error = GetLastError();
    if (error == ERROR_INTERNET_TIMEOUT)
        return "The server did not answer in time.";
    return std::string(call) + " failed, error " + std::to_string(error);
}

} // namespace

std::shared_ptr<qzHttpTransfer> qzHttpTransfer::start(const Request& request)
{
    std::shared_ptr<qzHttpTransfer> transfer(new qzHttpTransfer());
    transfer->m_request = request;
    // Comes before the first early return because the destructor deletes the critical section
    // unconditionally, even for a transfer whose events could not be created.
    InitializeCriticalSection(&transfer->m_lock);
    // Both events reset themselves when one wait succeeds, and several signals can merge into one.
    // A woken reader must therefore take everything that is there, not one item per signal.
    transfer->m_changed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    transfer->m_room = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!transfer->m_changed || !transfer->m_room)
        return nullptr;
    // The thread holds its own reference, so the caller may leave first.
    auto* holder = new std::shared_ptr<qzHttpTransfer>(transfer);
    HANDLE thread = CreateThread(nullptr, 0, threadMain, holder, 0, nullptr);
    if (!thread) {
        // No thread took over the holder, so it is freed here; the local reference then destroys
        // the transfer on return.
        delete holder;
        return nullptr;
    }
    CloseHandle(thread);
    return transfer;
}

qzHttpTransfer::~qzHttpTransfer()
{
    if (m_room)
        CloseHandle(m_room);
    if (m_changed)
        CloseHandle(m_changed);
    DeleteCriticalSection(&m_lock);
}

DWORD WINAPI qzHttpTransfer::threadMain(void* holder)
{
    std::shared_ptr<qzHttpTransfer>* self = static_cast<std::shared_ptr<qzHttpTransfer>*>(holder);
    try {
        (*self)->run();
    } catch (...) {
        (*self)->finish("The transfer failed unexpectedly.");
    }
    // This may drop the last reference and run the destructor on this thread, so the transfer must
    // not be touched afterwards.
    delete self;
    return 0;
}

void qzHttpTransfer::run()
{
    // A false result needs no finish here: exchange has either recorded its error already or
    // stopped because of a cancel. A cancelled transfer may thus never report an end, and whoever
    // cancels should not wait for one.
    if (exchange())
        finish(std::string());
}

bool qzHttpTransfer::cancelled()
{
    EnterCriticalSection(&m_lock);
    bool result = m_cancelled;
    LeaveCriticalSection(&m_lock);
    return result;
}

void qzHttpTransfer::cancel()
{
    EnterCriticalSection(&m_lock);
    m_cancelled = true;
    LeaveCriticalSection(&m_lock);
    SetEvent(m_room);
}

void qzHttpTransfer::finish(const std::string& error)
{
    EnterCriticalSection(&m_lock);
    // The first outcome stays. A later call still signals m_changed but cannot replace the
    // recorded error or turn a failure into a success.
    if (!m_ended) {
        m_ended = true;
        m_error = error;
    }
    LeaveCriticalSection(&m_lock);
    SetEvent(m_changed);
}

// A reader that falls behind holds the thread here, so a fast server cannot fill memory; false once cancelled.
bool qzHttpTransfer::push(std::string chunk)
{
    // The flag and the queue size are read under one lock, and the chunk is moved only when it is
    // accepted. After a wait it is still intact for the next round. With 64 chunks of 16 KB the
    // queue holds at most 1 MB.
    for (;;) {
        EnterCriticalSection(&m_lock);
        const bool cancelled = m_cancelled;
        const bool room = m_chunks.size() < MaxWaitingChunks;
        if (!cancelled && room)
            m_chunks.push_back(std::move(chunk));
        LeaveCriticalSection(&m_lock);
        if (cancelled)
            return false;
        if (room) {
            SetEvent(m_changed);
            return true;
        }
        // A signal given between leaving the lock and this wait is kept by the event, so it is not
        // lost. The loop checks again because a wake-up may mean room or a cancel.
        WaitForSingleObject(m_room, INFINITE);
    }
}

// The body goes in pieces, each one counted, so the caller can tell a slow line that keeps moving from a
// server that does not answer.
bool qzHttpTransfer::send(void* request)
{
    const Request& r = m_request;
    INTERNET_BUFFERSW buffers = {};
    buffers.dwStructSize = sizeof(buffers);
    buffers.lpcszHeader = r.headers.c_str();
    buffers.dwHeadersLength = static_cast<DWORD>(r.headers.size());
    buffers.dwHeadersTotal = buffers.dwHeadersLength;
    buffers.dwBufferTotal = r.hasBody ? static_cast<DWORD>(r.body.size()) : 0;
    // This sends the headers only. The body follows through InternetWriteFile, and HttpEndRequestW
    // must close the sequence before the reply can be queried, also for a request without a body.
    if (!HttpSendRequestExW(request, &buffers, nullptr, 0, 0)) {
        finish(lastErrorText("HttpSendRequestExW"));
        return false;
    }
    for (size_t sent = 0; r.hasBody && sent < r.body.size();) {
        if (cancelled())
            return false;
        // A body of 150000 bytes goes out as 65536, 65536 and 18928 bytes when each write is
        // complete; a shorter write just moves the next start to where it stopped.
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(SendChunk, r.body.size() - sent));
        DWORD written = 0;
        if (!InternetWriteFile(request, r.body.data() + sent, piece, &written) || written == 0) {
            finish(lastErrorText("InternetWriteFile"));
            return false;
        }
        sent += written;
        EnterCriticalSection(&m_lock);
        m_sentBytes = sent;
        LeaveCriticalSection(&m_lock);
        SetEvent(m_changed);
    }
    if (!HttpEndRequestW(request, nullptr, 0, 0)) {
        finish(lastErrorText("HttpEndRequestW"));
        return false;
    }
    return true;
}

unsigned long long qzHttpTransfer::sentBytes()
{
    EnterCriticalSection(&m_lock);
    const unsigned long long sent = m_sentBytes;
    LeaveCriticalSection(&m_lock);
    return sent;
}

bool qzHttpTransfer::takeHead(Head& head)
{
    EnterCriticalSection(&m_lock);
    // The head stays ready after it is taken, so the second flag is what makes later calls return
    // false and leave the caller's head unchanged.
    bool ready = m_headReady && !m_headTaken;
    if (ready) {
        head = m_head;
        m_headTaken = true;
    }
    LeaveCriticalSection(&m_lock);
    return ready;
}

// The chunks and the end flag are read under the same lock, and the worker sets the flag after its
// last push. When ended comes back true, out therefore already holds everything that was received.
// Existing entries of out are kept and new ones go behind them.
void qzHttpTransfer::takeChunks(std::deque<std::string>& out, bool& ended, std::string& error)
{
    EnterCriticalSection(&m_lock);
    while (!m_chunks.empty()) {
        out.push_back(std::move(m_chunks.front()));
        m_chunks.pop_front();
    }
    ended = m_ended;
    error = m_error;
    LeaveCriticalSection(&m_lock);
    SetEvent(m_room);
}

bool qzHttpTransfer::exchange()
{
    const Request& r = m_request;
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof(parts);
    wchar_t host[512] = {0}, path[4096] = {0}, extra[4096] = {0};
    parts.lpszHostName = host;
    parts.dwHostNameLength = 512;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 4096;
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = 4096;
    // The buffers bound what is accepted: a host, path or query too long for its array makes the
    // call fail and ends the transfer with the address error.
    if (!InternetCrackUrlW(r.url.c_str(), static_cast<DWORD>(r.url.size()), 0, &parts) || host[0] == 0 ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
        finish("The address could not be read: " + convertWstringToUtf8(r.url));
        return false;
    }
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    // The extra part brings its own question mark, so "/list" and "?page=2" join to
    // "/list?page=2"; an empty path becomes "/".
    std::wstring object = std::wstring(path[0] ? path : L"/") + extra;

    std::shared_ptr<qzInternetSession> session = r.session ? r.session : qzInternetSession::open(r.systemProxy);
    if (!session) {
        finish(lastErrorText("InternetOpenW"));
        return false;
    }
    // Destruction runs in reverse order: the request closes before its connection, and the session
    // reference declared above goes last. Moving these declarations would change that order.
    InetHandle connection, request;
    connection.handle = InternetConnectW(session->handle(), host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!connection.handle) {
        finish(lastErrorText("InternetConnectW"));
        return false;
    }
    setTimeouts(connection.handle, r.connectTimeoutMs, r.receiveTimeoutMs);
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                  INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI;
    if (secure) {
        flags |= INTERNET_FLAG_SECURE;
        if (!r.verifyHostname)
            flags |= INTERNET_FLAG_IGNORE_CERT_CN_INVALID;
    }
    request.handle = HttpOpenRequestW(connection.handle, r.verb.c_str(), object.c_str(), nullptr, nullptr, nullptr,
                                      flags, 0);
    if (!request.handle) {
        finish(lastErrorText("HttpOpenRequestW"));
        return false;
    }
    setTimeouts(request.handle, r.connectTimeoutMs, r.receiveTimeoutMs);
    if (secure && !r.verifyPeer) {
        // The current flags are read first so that the new bits are added to them instead of
        // replacing them.
        DWORD security = 0, size = sizeof(security);
        InternetQueryOptionW(request.handle, INTERNET_OPTION_SECURITY_FLAGS, &security, &size);
        security |= SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_REVOCATION;
        InternetSetOptionW(request.handle, INTERNET_OPTION_SECURITY_FLAGS, &security, sizeof(security));
    }
    if (cancelled() || !send(request.handle))
        return false;

    Head head;
    DWORD code = 0, size = sizeof(code);
    if (!HttpQueryInfoW(request.handle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size, nullptr) ||
        code == 0) {
        finish("The reply had no status.");
        return false;
    }
    head.status = static_cast<int>(code);
    DWORD headerBytes = 0;
    // Called without a buffer just to learn the size in bytes. The string gets one extra character
    // for the terminator, and the second call sets headerBytes to the length without it, which the
    // resize then uses.
    HttpQueryInfoW(request.handle, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &headerBytes, nullptr);
    if (headerBytes > MaxHeaderChars * sizeof(wchar_t)) {
        finish("The reply's header is too large.");
        return false;
    }
    if (headerBytes > 0) {
        std::wstring header(headerBytes / sizeof(wchar_t) + 1, L'\0');
        if (HttpQueryInfoW(request.handle, HTTP_QUERY_RAW_HEADERS_CRLF, &header[0], &headerBytes, nullptr)) {
            header.resize(headerBytes / sizeof(wchar_t));
            head.header = convertWstringToUtf8(header);
        }
    }
    wchar_t encoding[64] = {0};
    DWORD encodingBytes = sizeof(encoding);
    head.gzip = HttpQueryInfoW(request.handle, HTTP_QUERY_CONTENT_ENCODING, encoding, &encodingBytes, nullptr) &&
                (_wcsicmp(encoding, L"gzip") == 0 || _wcsicmp(encoding, L"x-gzip") == 0);
    wchar_t lengthText[32] = {0};
    DWORD lengthBytes = sizeof(lengthText);
    if (HttpQueryInfoW(request.handle, HTTP_QUERY_CONTENT_LENGTH, lengthText, &lengthBytes, nullptr))
        head.length = _wcstoui64(lengthText, nullptr, 10);
    // The head is published before the body is read, so the reader can act on the status while
    // chunks are still coming.
    EnterCriticalSection(&m_lock);
    m_head = head;
    m_headReady = true;
    LeaveCriticalSection(&m_lock);
    SetEvent(m_changed);

    std::string buffer(ReadChunkBytes, '\0');
    while (!cancelled()) {
        DWORD got = 0;
        if (!InternetReadFile(request.handle, &buffer[0], static_cast<DWORD>(ReadChunkBytes), &got)) {
            finish(lastErrorText("InternetReadFile"));
            return false;
        }
        // A successful read of zero bytes is how WinINet marks the end of the body.
        if (got == 0)
            return true;
        if (!push(buffer.substr(0, got)))
            return false;
    }
    return false;
}
