#pragma once
// When a gallery item asks the server for its list again: when forced, when it never asked or its last
// request failed, or when the last request is more than an hour old.
#include <functional>

class ServerListSchedule
{
public:
    // Milliseconds from any fixed start.
    typedef std::function<unsigned long long()> Clock;
    static constexpr unsigned long long MaxAgeMs = 3600000;

    ServerListSchedule();

    bool isDue(bool force) const;
    // A request was made (loaded) and, when restartAge, the age counts from now.
    void onRequested(bool restartAge);
    // The next activation asks again.
    void onFailed() { m_loaded = false; }
    bool isLoaded() const { return m_loaded; }
    unsigned long long ageMs() const;
    // Tests move time; the clock also restarts the age.
    void setClock(Clock clock);

private:
    Clock m_clock;
    unsigned long long m_start = 0;
    bool m_loaded = false;
};
