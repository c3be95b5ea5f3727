#include "upgrader/UpgraderSwitches.h"

#include <windows.h>

#include <cwchar>

long long UpgraderSwitches::readNumber(const wchar_t* name, long long minimum, long long maximum)
{
    wchar_t text[32];
    const DWORD length = GetEnvironmentVariableW(name, text, 32);
    if (length == 0 || length >= 32)
        return -1;
    wchar_t* end = nullptr;
    const long long value = std::wcstoll(text, &end, 10);
    if (end == text || *end != L'\0' || value < minimum || value > maximum)
        return -1;
    return value;
}

long long UpgraderSwitches::uptimeAtStartMs()
{
    return readNumber(L"QZUPGRADER_UPTIME_MS", 0, 0xFFFFFFFFLL);
}

int UpgraderSwitches::fixedProcessorUsage()
{
    return static_cast<int>(readNumber(L"QZUPGRADER_CPU_USAGE", 0, 100));
}

long long UpgraderSwitches::checkBoundMs()
{
    return readNumber(L"QZUPGRADER_CHECK_BOUND_MS", 1, 0x7FFFFFFFLL);
}
