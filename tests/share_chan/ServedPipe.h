#pragma once
// A pipe under a channel's path served by a thread of this process, answering every client until it is
// destroyed: with the hello of a desktop program, or with nothing. Its owner (null: this user) decides
// whether the channel's clients accept it; anyone may open it.
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace chantest {

class ServedPipe
{
public:
    ServedPipe(const std::wstring& path, PSID owner, bool saysHello);
    ~ServedPipe();
    ServedPipe(const ServedPipe&) = delete;
    ServedPipe& operator=(const ServedPipe&) = delete;

    bool made() const { return m_pipe != INVALID_HANDLE_VALUE; }
    DWORD error() const { return m_error; }
    int clientsSeen() const { return m_clients; }
    int clientsGone() const { return m_gone; }

private:
    void serve();
    void serveClients();

    std::wstring m_path;
    bool m_saysHello;
    HANDLE m_pipe = INVALID_HANDLE_VALUE;
    DWORD m_error = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<int> m_clients{0};
    std::atomic<int> m_gone{0};
    std::thread m_thread;
};

}  // namespace chantest
