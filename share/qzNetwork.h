#pragma once
// HTTP client over WinINet: http and https only, gzip replies inflated, time-outs and a cap on reply size.
// One object per thread; abort() may be called from any thread.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

// Called while a body arrives; total is 0 when the server sent no length.
class qzHttpTransfer;
class qzInternetSession;

typedef void (*qzNetworkProgress)(unsigned long long received, unsigned long long total);

class qzNetwork
{
public:
    qzNetwork();
    virtual ~qzNetwork();
    qzNetwork(const qzNetwork&) = delete;
    qzNetwork& operator=(const qzNetwork&) = delete;

    // systemProxy: use the system's configured proxy, else connect directly.
    bool init(bool systemProxy);
    void verifyHostname(bool on) { m_verifyHostname = on; }
    void verifyPeer(bool on) { m_verifyPeer = on; }
    void setProgress(qzNetworkProgress progress = nullptr) { m_progress = progress; }
    void resetResponse();

    // The HTTP status; 0 when there was no answer, the scheme is refused, a time-out or cap was hit,
    // the reply could not be inflated, or abort() was called. Only 200 is success for callers.
    int httpGet(const char* url);
    int httpPost(const char* url, const std::string* body);
    // A POST whose body has its own content type (for example a multipart form).
    int httpPost(const char* url, const std::string& body, const char* contentType);

    const std::string& getBody() const { return m_body; }
    const std::string& getHeader() const { return m_header; }
    // The error of the last request in plain words (empty after success).
    const std::string& getLastError() const { return m_lastError; }
    // Writes the last body to a file (binary); false (and no file left) on failure.
    bool saveBodyToFile(const char* utf8Path) const;
    // Ends a running request from another thread; later requests fail at once until resetResponse().
    void abort();

    void setTimeouts(unsigned long connectMs, unsigned long receiveMs);
    // The longest a whole request may take, however steadily the server drips; 0: the default for its cap.
    void setTransferDeadline(unsigned long ms) { m_transferDeadlineMs = ms; }
    void setMaxBodyBytes(size_t maxBytes) { m_maxBodyBytes = maxBytes; }

    static constexpr size_t DefaultMaxBodyBytes = 8u * 1024u * 1024u;
    static constexpr size_t MaxInflatedBytes = 16u * 1024u * 1024u;
    static constexpr size_t MaxHeaderBytes = 64u * 1024u;
    static constexpr unsigned long DefaultTransferDeadlineMs = 10ul * 60ul * 1000ul;

protected:
    // Where the body goes while it arrives; the default keeps it in memory.
    virtual bool beginBody();
    virtual bool appendBody(const char* data, size_t size);
    virtual bool endBody();
    int request(const char* verb, const char* url, const std::string* body, const char* contentType);
    void fail(const std::string& error);
    // The most wire bytes one reply may bring.
    virtual unsigned long long wireCap() const;
    virtual unsigned long defaultTransferDeadlineMs() const { return DefaultTransferDeadlineMs; }
    // Set while a gzip reply is read: wire bytes go through it into appendBody.
    std::function<bool(const char*, size_t)> m_inflate;

    std::string m_body;
    std::string m_header;
    std::string m_lastError;
    size_t m_maxBodyBytes = DefaultMaxBodyBytes;

private:
    bool readBody(qzHttpTransfer& transfer, void* const* waits, unsigned long long length, unsigned long started);
    int performRequest(const char* verb, const std::wstring& url, const std::string* body, const char* contentType);

    void* m_abortEvent;  // manual-reset event, set by abort()
    // Kept across requests so that their connections are reused; opened at the first request.
    std::shared_ptr<qzInternetSession> m_session;
    bool m_systemProxy = true;
    bool m_initialised = false;
    bool m_verifyHostname = true;
    bool m_verifyPeer = true;
    unsigned long m_connectTimeoutMs = 15000;
    unsigned long m_receiveTimeoutMs = 30000;
    unsigned long m_transferDeadlineMs = 0;
    qzNetworkProgress m_progress = nullptr;
    std::atomic<bool> m_aborted{false};
};
