#pragma once
// Waits for a quiet processor, but only in the first five minutes after the
// computer started: 101 consecutive samples under 50 % end the wait early.
#include <functional>

struct IdleWaitHooks {
    std::function<unsigned long()> tickCount;     // milliseconds since the computer started
    std::function<int()> processorUsage;          // percent busy since the previous sample
    std::function<void(unsigned long)> sleep;
};

// The hooks of the running program: the system's, or the test overrides
// QZUPGRADER_UPTIME_MS (uptime at start) and QZUPGRADER_CPU_USAGE (fixed sample).
IdleWaitHooks systemIdleWaitHooks();

// Returns the number of samples taken, the discarded first one included.
int waitForIdleProcessor(const IdleWaitHooks& hooks);
