/*
 * Reads numeric test overrides through one strict parser, where anything unusable counts as unset.
 */
#include "upgrader/UpgraderSwitches.h"

#include "share/ShareEnv.h"

#include <cwchar>

long long UpgraderSwitches::readNumber(const wchar_t* name, long long minimum, long long maximum)
{
    const std::wstring text = qzshare::readTestSwitch(name);
    if (text.empty() || text.size() >= 32)
        return -1;
    wchar_t* end = nullptr;
    const long long value = std::wcstoll(text.c_str(), &end, 10);
    // The whole text must be a number within the range: for 0 to 100, "50" gives 50, while "50x"
    // and "101" give -1. The callers' minimums are 0 or 1, so -1 cannot be a real value.
    if (end == text.c_str() || *end != L'\0' || value < minimum || value > maximum)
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
