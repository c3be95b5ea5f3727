#pragma once
// Test overrides read from the environment; each is off when its variable is unset or no test's data root
// (QZSHARE_ROOT) is set.
#include <string>

class UpgraderSwitches {
public:
    // QZUPGRADER_UPTIME_MS: the computer's uptime to assume at start; -1 when unset.
    static long long uptimeAtStartMs();
    // QZUPGRADER_CPU_USAGE: a fixed processor usage sample (0..100); -1 when unset.
    static int fixedProcessorUsage();
    // QZUPGRADER_CHECK_BOUND_MS: the bound of the whole check and download; -1 when unset.
    static long long checkBoundMs();

private:
    static long long readNumber(const wchar_t* name, long long minimum, long long maximum);
};
