#pragma once
// The processor's busy share since the previous call.
#include <windows.h>

class CProcessorUsage
{
public:
    CProcessorUsage();
    // 0..100; the first call measures from construction.
    int GetUsage();

private:
    ULONGLONG m_idle = 0;
    ULONGLONG m_total = 0;
    bool readTimes(ULONGLONG& idle, ULONGLONG& total) const;
};
