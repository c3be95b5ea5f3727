#include "share/qzNetwork.h"

#include "share/CErrLog.h"
#include "share/Utf8StringRet.h"

#include <windows.h>
#include <wininet.h>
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
    GzipInflater() { m_ok = inflateInit2(&m_stream, 16 + MAX_WBITS) == Z_OK; }
    ~GzipInflater() { inflateEnd(&m_stream); }
    bool ok() const { return m_ok; }
    bool finished() const { return m_finished; }

    template <class Sink>
    bool feed(const char* data, size_t size, Sink&& sink)
    {
        if (!m_ok)
            return false;
        if (m_finished)
            return size == 0;
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_stream.avail_in = static_cast<uInt>(size);
        char out[ReadChunk];
        while (m_stream.avail_in > 0 || size == 0) {
            m_stream.next_out = reinterpret_cast<Bytef*>(out);
            m_stream.avail_out = sizeof(out);
            int result = inflate(&m_stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                return m_ok = false;
            size_t produced = sizeof(out) - m_stream.avail_out;
            if (produced > 0 && !sink(out, produced))
                return m_ok = false;
            if (result == Z_STREAM_END) {
                m_finished = true;
                return true;
            }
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

struct qzNetwork::Handles
{
    CRITICAL_SECTION lock;
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
    Handles() { InitializeCriticalSection(&lock); }
    ~Handles() { DeleteCriticalSection(&lock); }
};

qzNetwork::qzNetwork() : m_handles(new Handles) {}

qzNetwork::~qzNetwork()
{
    closeHandles();
    EnterCriticalSection(&m_handles->lock);
    if (m_handles->session)
        InternetCloseHandle(m_handles->session);
    m_handles->session = nullptr;
    LeaveCriticalSection(&m_handles->lock);
    delete m_handles;
}

bool qzNetwork::init(bool systemProxy)
{
    m_systemProxy = systemProxy;
    m_initialised = true;
    return openSession();
}

bool qzNetwork::openSession()
{
    EnterCriticalSection(&m_handles->lock);
    if (!m_handles->session) {
        m_handles->session = InternetOpenW(L"OrvoMura/0.9", m_systemProxy ? INTERNET_OPEN_TYPE_PRECONFIG
                                                                           : INTERNET_OPEN_TYPE_DIRECT,
                                           nullptr, nullptr, 0);
        if (m_handles->session) {
            DWORD connect = m_connectTimeoutMs, receive = m_receiveTimeoutMs;
            InternetSetOptionW(m_handles->session, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof(connect));
            InternetSetOptionW(m_handles->session, INTERNET_OPTION_SEND_TIMEOUT, &receive, sizeof(receive));
            InternetSetOptionW(m_handles->session, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof(receive));
            InternetSetOptionW(m_handles->session, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &receive, sizeof(receive));
        }
    }
    bool ok = m_handles->session != nullptr;
    LeaveCriticalSection(&m_handles->lock);
    if (!ok)
        logLine(__LINE__, "InternetOpenW failed, error " + std::to_string(GetLastError()));
    return ok;
}

void qzNetwork::closeHandles()
{
    EnterCriticalSection(&m_handles->lock);
    if (m_handles->request)
        InternetCloseHandle(m_handles->request);
    if (m_handles->connection)
        InternetCloseHandle(m_handles->connection);
    m_handles->request = nullptr;
    m_handles->connection = nullptr;
    LeaveCriticalSection(&m_handles->lock);
}

void qzNetwork::abort()
{
    m_aborted = true;
    closeHandles();
}

void qzNetwork::setTimeouts(unsigned long connectMs, unsigned long receiveMs)
{
    m_connectTimeoutMs = connectMs;
    m_receiveTimeoutMs = receiveMs;
    EnterCriticalSection(&m_handles->lock);
    if (m_handles->session) {
        InternetSetOptionW(m_handles->session, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof(connectMs));
        InternetSetOptionW(m_handles->session, INTERNET_OPTION_SEND_TIMEOUT, &receiveMs, sizeof(receiveMs));
        InternetSetOptionW(m_handles->session, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof(receiveMs));
        InternetSetOptionW(m_handles->session, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &receiveMs, sizeof(receiveMs));
    }
    LeaveCriticalSection(&m_handles->lock);
}

void qzNetwork::resetResponse()
{
    m_body.clear();
    m_header.clear();
    m_lastError.clear();
    m_aborted = false;
}

void qzNetwork::fail(const std::string& error)
{
    m_lastError = error;
    logLine(__LINE__, error);
}

int qzNetwork::httpGet(const char* url)
{
    return request("GET", url, nullptr, nullptr);
}

int qzNetwork::httpPost(const char* url, const std::string* body)
{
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
    if (!m_initialised)
        init(true);
    if (!openSession()) {
        fail("No internet session.");
        return 0;
    }
    int status = performRequest(verb, wideUrl, body, contentType);
    closeHandles();
    if (m_aborted && status != 0) {
        m_body.clear();
        fail("The request was aborted.");
        return 0;
    }
    return status;
}

int qzNetwork::performRequest(const char* verb, const std::wstring& url, const std::string* body,
                              const char* contentType)
{
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof(parts);
    wchar_t host[512] = {0}, path[4096] = {0}, extra[4096] = {0};
    parts.lpszHostName = host;
    parts.dwHostNameLength = 512;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 4096;
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = 4096;
    if (!InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) || host[0] == 0 ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
        fail("The address could not be read: " + convertWstringToUtf8(url));
        return 0;
    }
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    std::wstring object = std::wstring(path[0] ? path : L"/") + extra;

    EnterCriticalSection(&m_handles->lock);
    m_handles->connection = InternetConnectW(m_handles->session, host, parts.nPort, nullptr, nullptr,
                                             INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET connection = m_handles->connection;
    LeaveCriticalSection(&m_handles->lock);
    if (!connection) {
        fail("InternetConnectW failed, error " + std::to_string(GetLastError()));
        return 0;
    }
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                  INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI | INTERNET_FLAG_KEEP_CONNECTION;
    if (secure) {
        flags |= INTERNET_FLAG_SECURE;
        if (!m_verifyHostname)
            flags |= INTERNET_FLAG_IGNORE_CERT_CN_INVALID;
    }
    std::wstring wideVerb = convertUtf8ToWstring(verb);
    EnterCriticalSection(&m_handles->lock);
    m_handles->request = m_aborted ? nullptr
                                   : HttpOpenRequestW(connection, wideVerb.c_str(), object.c_str(), nullptr, nullptr,
                                                      nullptr, flags, 0);
    HINTERNET request = m_handles->request;
    LeaveCriticalSection(&m_handles->lock);
    if (!request) {
        fail(m_aborted ? "The request was aborted." : "HttpOpenRequestW failed, error " + std::to_string(GetLastError()));
        return 0;
    }
    if (secure && !m_verifyPeer) {
        DWORD security = 0, size = sizeof(security);
        InternetQueryOptionW(request, INTERNET_OPTION_SECURITY_FLAGS, &security, &size);
        security |= SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_REVOCATION;
        InternetSetOptionW(request, INTERNET_OPTION_SECURITY_FLAGS, &security, sizeof(security));
    }
    std::wstring headers = L"Accept-Encoding: gzip\r\n";
    if (contentType)
        headers += L"Content-Type: " + convertUtf8ToWstring(contentType) + L"\r\n";
    BOOL sent = HttpSendRequestW(request, headers.c_str(), static_cast<DWORD>(headers.size()),
                                 body ? const_cast<char*>(body->data()) : nullptr,
                                 body ? static_cast<DWORD>(body->size()) : 0);
    if (!sent) {
        DWORD error = GetLastError();
        fail(error == ERROR_INTERNET_TIMEOUT ? "The server did not answer in time."
                                             : "HttpSendRequestW failed, error " + std::to_string(error));
        return 0;
    }
    int status = 0;
    bool gzip = false;
    unsigned long long length = 0;
    if (!readHeaders(request, status, gzip, length))
        return 0;
    if (!beginBody()) {
        fail("The body could not be stored.");
        return 0;
    }
    bool ok = gzip ? false : true;
    if (gzip) {
        GzipInflater inflater;
        if (!inflater.ok()) {
            fail("zlib could not start.");
            endBody();
            return 0;
        }
        // readBody gives wire bytes to appendWire; here they are inflated into the body.
        m_inflate = [&](const char* data, size_t size) {
            return inflater.feed(data, size, [this](const char* out, size_t n) { return appendBody(out, n); });
        };
        ok = readBody(request, length) && inflater.feed(nullptr, 0, [](const char*, size_t) { return true; }) &&
             inflater.finished();
        m_inflate = nullptr;
        if (!ok && m_lastError.empty())
            fail("The compressed reply is broken or incomplete.");
    } else {
        ok = readBody(request, length);
    }
    ok = endBody() && ok;
    if (!ok) {
        m_body.clear();
        if (m_lastError.empty())
            fail("The reply could not be read.");
        return 0;
    }
    return status;
}

bool qzNetwork::readHeaders(void* requestHandle, int& status, bool& gzip, unsigned long long& length)
{
    HINTERNET request = static_cast<HINTERNET>(requestHandle);
    DWORD code = 0, size = sizeof(code);
    if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size, nullptr) ||
        code == 0) {
        fail("The reply had no status.");
        return false;
    }
    status = static_cast<int>(code);
    DWORD headerBytes = 0;
    HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &headerBytes, nullptr);
    if (headerBytes > MaxHeaderBytes * sizeof(wchar_t)) {
        fail("The reply's header is too large.");
        return false;
    }
    if (headerBytes > 0) {
        std::wstring header(headerBytes / sizeof(wchar_t) + 1, L'\0');
        if (HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, &header[0], &headerBytes, nullptr)) {
            header.resize(headerBytes / sizeof(wchar_t));
            m_header = convertWstringToUtf8(header);
        }
    }
    wchar_t encoding[64] = {0};
    DWORD encodingBytes = sizeof(encoding);
    gzip = HttpQueryInfoW(request, HTTP_QUERY_CONTENT_ENCODING, encoding, &encodingBytes, nullptr) &&
           (_wcsicmp(encoding, L"gzip") == 0 || _wcsicmp(encoding, L"x-gzip") == 0);
    wchar_t lengthText[32] = {0};
    DWORD lengthBytes = sizeof(lengthText);
    length = 0;
    if (HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, lengthText, &lengthBytes, nullptr))
        length = _wcstoui64(lengthText, nullptr, 10);
    if (length > wireCap()) {
        fail("The reply is larger than allowed (" + std::to_string(length) + " bytes).");
        return false;
    }
    return true;
}

bool qzNetwork::readBody(void* requestHandle, unsigned long long length)
{
    HINTERNET request = static_cast<HINTERNET>(requestHandle);
    unsigned long long received = 0;
    char buffer[ReadChunk];
    for (;;) {
        if (m_aborted) {
            fail("The request was aborted.");
            return false;
        }
        DWORD got = 0;
        if (!InternetReadFile(request, buffer, ReadChunk, &got)) {
            DWORD error = GetLastError();
            fail(error == ERROR_INTERNET_TIMEOUT ? "The server stopped sending in time."
                                                 : "InternetReadFile failed, error " + std::to_string(error));
            return false;
        }
        if (got == 0)
            break;
        received += got;
        if (received > wireCap()) {
            fail("The reply is larger than allowed.");
            return false;
        }
        bool stored = m_inflate ? m_inflate(buffer, got) : appendBody(buffer, got);
        if (!stored) {
            if (m_lastError.empty())
                fail("The reply is larger than allowed or could not be stored.");
            return false;
        }
        if (m_progress)
            m_progress(received, length);
    }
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
        DeleteFileW(path.c_str());
        logLine(__LINE__, "WriteFile failed for " + std::string(utf8Path));
    }
    return ok != FALSE;
}
