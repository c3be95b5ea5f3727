/*
 * Decides whether a request is due from a loaded flag and an age on a replaceable clock.
 */
#include "manager/gallery/model/ServerListSchedule.h"
#include <chrono>

ServerListSchedule::ServerListSchedule()
{
    setClock({});
}

bool ServerListSchedule::isDue(bool force) const
{
    // An age of exactly 3600000 is not yet due; 3600001 is.
    return force || !m_loaded || ageMs() > MaxAgeMs;
}

void ServerListSchedule::onRequested(bool restartAge)
{
    m_loaded = true;
    if (restartAge)
        m_start = m_clock();
}

unsigned long long ServerListSchedule::ageMs() const
{
    return m_clock() - m_start;
}

void ServerListSchedule::setClock(Clock clock)
{
    // An empty function selects the steady clock, which changes to the system time do not move.
    m_clock = clock ? std::move(clock) : Clock([] {
        return static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   std::chrono::steady_clock::now().time_since_epoch())
                                                   .count());
    });
    // A start read from the previous clock would make the age meaningless.
    m_start = m_clock();
}
