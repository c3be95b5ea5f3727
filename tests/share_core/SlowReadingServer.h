#pragma once
// A loopback HTTP server that takes a request body slowly, a piece at a time, and answers 200 once it has
// all of it: a slow uplink as the client sees it.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace sharetest {

class SlowReadingServer
{
public:
    // Takes pieceBytes every pauseMs.
    SlowReadingServer(size_t pieceBytes, unsigned pauseMs);
    ~SlowReadingServer();
    SlowReadingServer(const SlowReadingServer&) = delete;
    SlowReadingServer& operator=(const SlowReadingServer&) = delete;

    bool started() const { return m_port != 0; }
    std::string url(const std::string& path) const;
    // Body bytes taken by the last request.
    size_t bodyBytes() const { return m_bodyBytes; }

private:
    void serveOne();

    size_t m_pieceBytes;
    unsigned m_pauseMs;
    std::uintptr_t m_listener;
    unsigned short m_port = 0;
    std::atomic<size_t> m_bodyBytes{0};
    std::thread m_thread;
};

}  // namespace sharetest
