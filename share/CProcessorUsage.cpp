/*
 * Derives processor load from the growth of the system's idle and total times between two calls,
 * with the constructor taking the first reading.
 */
#include "share/CProcessorUsage.h"

namespace {
ULONGLONG toUnits(const FILETIME& time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
}

CProcessorUsage::CProcessorUsage()
{
    readTimes(m_idle, m_total);
}

bool CProcessorUsage::readTimes(ULONGLONG& idle, ULONGLONG& total) const
{
    FILETIME idleTime, kernelTime, userTime;
    if (!GetSystemTimes(&idleTime, &kernelTime, &userTime))
        return false;
    idle = toUnits(idleTime);
    // Kernel time includes the idle time.
    total = toUnits(kernelTime) + toUnits(userTime);
    return true;
}

int CProcessorUsage::GetUsage()
{
    ULONGLONG idle = 0, total = 0;
    // A failed reading leaves the old baseline in place, so the next call covers the longer span.
    if (!readTimes(idle, total))
        return 0;
    ULONGLONG idleDelta = idle >= m_idle ? idle - m_idle : 0;
    ULONGLONG totalDelta = total >= m_total ? total - m_total : 0;
    m_idle = idle;
    m_total = total;
    if (totalDelta == 0 || idleDelta >= totalDelta)
        return 0;
    // A total growth of 400 with 300 idle gives 25.
    return static_cast<int>(((totalDelta - idleDelta) * 100) / totalDelta);
}
