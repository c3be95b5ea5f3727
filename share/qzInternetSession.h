#pragma once
// A WinINet session that outlives single requests, so that requests to one server reuse its kept-alive
// connection instead of opening one each. Shared by the transfers that use it; closed with the last of them.
#include <memory>

class qzInternetSession
{
public:
    // systemProxy: the system's configured proxy, else direct. Null when WinINet could not open a session.
    static std::shared_ptr<qzInternetSession> open(bool systemProxy);
    ~qzInternetSession();
    qzInternetSession(const qzInternetSession&) = delete;
    qzInternetSession& operator=(const qzInternetSession&) = delete;

    void* handle() const { return m_handle; }  // the HINTERNET of InternetOpen

private:
    explicit qzInternetSession(void* handle) : m_handle(handle) {}
    void* m_handle;
};
