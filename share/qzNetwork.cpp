/*
 * Carries out blocking HTTP requests on top of a transfer that works on a thread of its own.
 * request() clears the last result, refuses an aborted object or a foreign scheme, and
 * performRequest() waits for the head of the reply before readBody() drains the body. Body bytes
 * pass through m_inflate when the reply is gzip and end up in appendBody(), between beginBody()
 * and endBody(). A status of 0 means failure, with the reason left in m_lastError. The abort flag
 * and its event stay set until resetResponse().
 */
#include "share/qzNetwork.h"

#include "share/CErrLog.h"
#include "share/Utf8StringRet.h"
#include "share/qzHttpTransfer.h"
#include "share/qzInternetSession.h"

#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>

namespace {

const DWORD ReadChunk = 16 * 1024;

void logLine(int line, const std::string& text)
{
    CErrLog::Write(qzGetLogString("File msg: %s line: %d - ", ".\\qzNetwork", line) + text);
}

bool startsWithNoCase(const std::wstring& text, const wchar_t* prefix)
{
    size_t length = wcslen(prefix);
    return text.size() >= length && _wcsnicmp(text.c_str(), prefix, length) == 0;
}

// Inflates gzip data as it arrives.
class GzipInflater
{
public:
    // 16 + MAX_WBITS makes zlib accept the gzip wrapper only; data in another format fails in
    // feed().
    GzipInflater() { m_ok = inflateInit2(&m_stream, 16 + MAX_WBITS) == Z_OK; }
    ~GzipInflater() { inflateEnd(&m_stream); }
    bool ok() const { return m_ok; }
    bool finished() const { return m_finished; }

    // Pushes one piece of wire data through zlib and hands what comes out to sink, which returns
    // false to stop. The z_stream keeps its state between calls, so a piece may end anywhere in
    // the gzip data. A failure clears m_ok, which makes later calls fail too.
    template <class Sink>
    bool feed(const char* data, size_t size, Sink&& sink)
    {
        if (!m_ok)
            return false;
        // Once the stream has ended, only an empty piece is accepted.
        if (m_finished)
            return size == 0;
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_stream.avail_in = static_cast<uInt>(size);
        char out[ReadChunk];
        while (m_stream.avail_in > 0 || size == 0) {
            m_stream.next_out = reinterpret_cast<Bytef*>(out);
            m_stream.avail_out = sizeof(out);
            int result = inflate(&m_stream, Z_NO_FLUSH);
            // Z_BUF_ERROR only says that no progress was possible without more input or room, so
            // it does not count as broken data.
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                return m_ok = false;
            size_t produced = sizeof(out) - m_stream.avail_out;
            if (produced > 0 && !sink(out, produced))
                return m_ok = false;
            if (result == Z_STREAM_END) {
                m_finished = true;
                return true;
            }
            // Nothing came out, so zlib needs the next piece. This is also what ends the loop for
            // an empty piece, whose loop condition stays true.
            if (produced == 0)
                break;
        }
        return true;
    }

private:
    z_stream m_stream = {};
    bool m_ok = false;
    bool m_finished = false;
};

} // namespace

// Manual reset, so an abort() that falls between two waits still ends the next one.
qzNetwork::qzNetwork() : m_abortEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

qzNetwork::~qzNetwork()
{
    if (m_abortEvent)
        CloseHandle(static_cast<HANDLE>(m_abortEvent));
}

bool qzNetwork::init(bool systemProxy)
{
    // The session was opened with the other proxy choice; performRequest() opens a new one when it
    // finds none.
    if (m_session && systemProxy != m_systemProxy)
        m_session.reset();
    m_systemProxy = systemProxy;
    m_initialised = true;
    return m_abortEvent != nullptr;
}

void qzNetwork::abort()
{
    // The flag refuses requests that have not begun, while the event wakes one that is already
    // waiting.
    m_aborted = true;
    if (m_abortEvent)
        SetEvent(static_cast<HANDLE>(m_abortEvent));
}

void qzNetwork::setTimeouts(unsigned long connectMs, unsigned long receiveMs)
{
    m_connectTimeoutMs = connectMs;
    m_receiveTimeoutMs = receiveMs;
}

void qzNetwork::resetResponse()
{
    m_body.clear();
    m_header.clear();
    m_lastError.clear();
    // Flag and event must go back together: with the event still signalled, the next request would
    // pass the flag test and then end in a wait.
    m_aborted = false;
    if (m_abortEvent)
        ResetEvent(static_cast<HANDLE>(m_abortEvent));
}

void qzNetwork::fail(const std::string& error)
{
    // A later call replaces the text, so callers with only a general message first test whether
    // m_lastError is empty.
    m_lastError = error;
    logLine(__LINE__, error);
}

int qzNetwork::httpGet(const char* url)
{
    return request("GET", url, nullptr, nullptr);
}

int qzNetwork::httpPost(const char* url, const std::string* body)
{
    // A null body still gives a POST with an empty body, because performRequest() sets hasBody
    // from the pointer alone.
    static const std::string empty;
    return request("POST", url, body ? body : &empty, "application/octet-stream");
}

int qzNetwork::httpPost(const char* url, const std::string& body, const char* contentType)
{
    return request("POST", url, &body, contentType ? contentType : "application/octet-stream");
}

int qzNetwork::request(const char* verb, const char* url, const std::string* body, const char* contentType)
{
    m_body.clear();
    m_header.clear();
    m_lastError.clear();
    if (m_aborted) {
        fail("The request was aborted.");
        return 0;
    }
    std::wstring wideUrl = convertUtf8ToWstring(url);
    if (!startsWithNoCase(wideUrl, L"http://") && !startsWithNoCase(wideUrl, L"https://")) {
        fail("Refused address (only http and https are allowed): " + std::string(url ? url : ""));
        return 0;
    }
    // Without an earlier init() the first request goes through the system proxy.
    if (!m_initialised)
        init(true);
    int status = performRequest(verb, wideUrl, body, contentType);
    // A failure midway may have stored part of the reply, which getBody() must not show. The
    // header stays if it had arrived.
    if (status == 0)
        m_body.clear();
    return status;
}

int qzNetwork::performRequest(const char* verb, const std::wstring& url, const std::string* body,
                              const char* contentType)
{
    qzHttpTransfer::Request request;
    request.verb = convertUtf8ToWstring(verb);
    request.url = url;
    if (body) {
        request.body = *body;
        request.hasBody = true;
    }
    request.headers = L"Accept-Encoding: gzip\r\n";
    if (contentType)
        request.headers += L"Content-Type: " + convertUtf8ToWstring(contentType) + L"\r\n";
    request.systemProxy = m_systemProxy;
    request.verifyHostname = m_verifyHostname;
    request.verifyPeer = m_verifyPeer;
    request.connectTimeoutMs = m_connectTimeoutMs;
    request.receiveTimeoutMs = m_receiveTimeoutMs;
    if (!m_session)
        m_session = qzInternetSession::open(m_systemProxy);
    request.session = m_session;
    std::shared_ptr<qzHttpTransfer> transfer = qzHttpTransfer::start(request);
    if (!transfer) {
        fail("The request thread could not be started.");
        return 0;
    }
    // Whatever happens below, the transfer's thread is told to stop once this call is over.
    struct CancelAtEnd
    {
        // A plain reference is enough: the guard is declared after the shared_ptr and therefore
        // destroyed before it.
        qzHttpTransfer& transfer;
        ~CancelAtEnd() { transfer.cancel(); }
    } cancelAtEnd{*transfer};

    HANDLE waits[2] = {transfer->changed(), static_cast<HANDLE>(m_abortEvent)};
    qzHttpTransfer::Head head;
    std::deque<std::string> chunks;
    bool ended = false;
    std::string error;
    // GetTickCount() wraps after about 49.7 days; the unsigned differences below stay right across
    // one wrap.
    const DWORD started = GetTickCount();
    // With the default time-outs this is 15000 + 30000 = 45000 ms without progress.
    const DWORD headLimit = m_connectTimeoutMs + m_receiveTimeoutMs;
    const DWORD deadline = m_transferDeadlineMs ? m_transferDeadlineMs : defaultTransferDeadlineMs();
    // The bound before the answer counts from the last piece of the request sent: a large body on a slow
    // line goes through while it keeps moving, within the transfer's deadline.
    DWORD lastMoved = started;
    unsigned long long sent = 0;
    while (!transfer->takeHead(head)) {
        transfer->takeChunks(chunks, ended, error);
        if (ended) {
            fail(error.empty() ? "The server sent no reply." : error);
            return 0;
        }
        const DWORD now = GetTickCount();
        if (transfer->sentBytes() != sent) {
            sent = transfer->sentBytes();
            lastMoved = now;
        }
        if (now - started >= deadline) {
            fail("The transfer took longer than allowed (" + std::to_string(deadline / 1000) + " s).");
            return 0;
        }
        DWORD quiet = now - lastMoved;
        if (quiet >= headLimit) {
            fail("The server did not answer in time.");
            return 0;
        }
        // Sleeps until the nearer limit: with 45 s allowed, 10 s quiet and 595 of 600 s used, that
        // is min(35, 5) = 5 s. A time-out needs no branch here, since the tests above report it on
        // the next round.
        const DWORD wait = std::min<DWORD>(headLimit - quiet, deadline - (now - started));
        if (WaitForMultipleObjects(2, waits, FALSE, wait) == WAIT_OBJECT_0 + 1) {
            fail("The request was aborted.");
            return 0;
        }
    }
    m_header = head.header;
    // Refuses an announced length over the cap before anything is stored. readBody() counts again,
    // because the length may be absent.
    if (head.length > wireCap()) {
        fail("The reply is larger than allowed (" + std::to_string(head.length) + " bytes).");
        return 0;
    }
    if (!beginBody()) {
        fail("The body could not be stored.");
        return 0;
    }
    GzipInflater inflater;
    if (head.gzip) {
        if (!inflater.ok()) {
            endBody();
            fail("zlib could not start.");
            return 0;
        }
        // The lambda borrows the local inflater, so m_inflate must be emptied before this method
        // returns. appendBody() also looks at m_inflate to choose its cap.
        m_inflate = [&](const char* data, size_t size) {
            return inflater.feed(data, size, [this](const char* out, size_t n) { return appendBody(out, n); });
        };
    }
    bool ok = readBody(*transfer, waits, head.length, started);
    // The transfer can end without an error while the gzip data still lacks its end.
    if (ok && head.gzip && !inflater.finished()) {
        ok = false;
        fail("The compressed reply is broken or incomplete.");
    }
    m_inflate = nullptr;
    // endBody() stands first so that it also runs after a failed read.
    ok = endBody() && ok;
    if (!ok) {
        if (m_lastError.empty())
            fail("The reply could not be read.");
        return 0;
    }
    return head.status;
}

// Stores the pieces that have arrived, then waits for more until the transfer reports its end.
// started is the start of the whole request, so the deadline includes the time spent on the head.
// received counts wire bytes before inflation, for the cap, the progress and the length check
// alike.
bool qzNetwork::readBody(qzHttpTransfer& transfer, void* const* waits, unsigned long long length,
                         unsigned long started)
{
    unsigned long long received = 0;
    std::deque<std::string> chunks;
    for (;;) {
        bool ended = false;
        std::string error;
        transfer.takeChunks(chunks, ended, error);
        while (!chunks.empty()) {
            const std::string& chunk = chunks.front();
            received += chunk.size();
            if (received > wireCap()) {
                fail("The reply is larger than allowed.");
                return false;
            }
            bool stored = m_inflate ? m_inflate(chunk.data(), chunk.size()) : appendBody(chunk.data(), chunk.size());
            if (!stored) {
                // appendBody() may already have recorded the precise reason; the general text is
                // for the other cases.
                if (m_lastError.empty())
                    fail(m_inflate ? "The compressed reply is broken or too large." : "The body could not be stored.");
                return false;
            }
            chunks.pop_front();
            if (m_progress)
                m_progress(received, length);
        }
        // Tested after the chunks are stored, because the last pieces can come together with the
        // end mark.
        if (ended) {
            if (!error.empty()) {
                fail(error);
                return false;
            }
            break;
        }
        // A server that drips its reply must not hold a worker or the updater for hours.
        const DWORD deadline = m_transferDeadlineMs ? m_transferDeadlineMs : defaultTransferDeadlineMs();
        DWORD elapsed = GetTickCount() - started;
        if (elapsed >= deadline) {
            fail("The transfer took longer than allowed (" + std::to_string(deadline / 1000) + " s).");
            return false;
        }
        // With 30 s allowed for silence and 5 s left to the deadline, the wait is 5 s. Its
        // time-out goes round once more and is reported as the deadline, while a full 30 s wait is
        // reported as silence.
        DWORD wait = std::min<DWORD>(m_receiveTimeoutMs, deadline - elapsed);
        DWORD result = WaitForMultipleObjects(2, const_cast<HANDLE*>(waits), FALSE, wait);
        if (result == WAIT_OBJECT_0 + 1) {
            fail("The request was aborted.");
            return false;
        }
        if (result == WAIT_TIMEOUT && wait < m_receiveTimeoutMs)
            continue;  // the deadline, reported above
        if (result == WAIT_TIMEOUT) {
            fail("The server stopped sending in time.");
            return false;
        }
    }
    // A length of 0 means none was announced, so there is nothing to compare. With 1000 bytes
    // announced and 800 received, the request fails here.
    if (length > 0 && received < length) {
        fail("The reply ended early (" + std::to_string(received) + " of " + std::to_string(length) + " bytes).");
        return false;
    }
    return true;
}

unsigned long long qzNetwork::wireCap() const
{
    return m_maxBodyBytes;
}

bool qzNetwork::beginBody()
{
    m_body.clear();
    return true;
}

bool qzNetwork::appendBody(const char* data, size_t size)
{
    // Inflated replies may grow to twice the wire cap (16 MiB by default).
    size_t cap = m_inflate ? m_maxBodyBytes * 2 : m_maxBodyBytes;
    // Tested before appending, so a refused piece leaves m_body as it was. The false result
    // travels back, through the inflater for gzip, and ends readBody().
    if (m_body.size() + size > cap) {
        fail("The reply is larger than allowed.");
        return false;
    }
    m_body.append(data, size);
    return true;
}

bool qzNetwork::endBody()
{
    return true;
}

bool qzNetwork::saveBodyToFile(const char* utf8Path) const
{
    if (!utf8Path || !*utf8Path)
        return false;
    std::wstring path = convertUtf8ToWstring(utf8Path);
    // Share mode 0 keeps others from opening the half-written file. CREATE_ALWAYS empties an
    // existing file, so its old content is gone even if the write then fails.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        logLine(__LINE__, "CreateFileW failed for " + std::string(utf8Path) + ", error " + std::to_string(GetLastError()));
        return false;
    }
    DWORD written = 0;
    BOOL ok = WriteFile(file, m_body.data(), static_cast<DWORD>(m_body.size()), &written, nullptr) &&
              written == m_body.size();
    CloseHandle(file);
    if (!ok) {
        // The handle has to be closed before this: it was opened without delete sharing, which
        // would make the deletion fail.
        DeleteFileW(path.c_str());
        logLine(__LINE__, "WriteFile failed for " + std::string(utf8Path));
    }
    return ok != FALSE;
}
