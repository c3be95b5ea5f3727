/*
 * Delays the caller until the processor has been quiet for a while or the computer has been up for
 * five minutes. The loop reads clock and usage and pauses only through the hooks, which are built
 * first, from the system or from the values of the switches. One sample and one pause come before
 * the loop, so even a computer that has long been running gets two samples.
 */
#include "upgrader/IdleWait.h"

#include "share/CProcessorUsage.h"
#include "upgrader/UpgraderSwitches.h"

#include <windows.h>

#include <memory>

namespace {

const unsigned long kSamplePauseMs = 200;
const unsigned long kWaitOnlyBeforeUptimeMs = 300000;
const int kBusyPercent = 50;
const int kQuietSamplesNeeded = 100;  // the wait ends when the count exceeds this

}  // namespace

IdleWaitHooks systemIdleWaitHooks()
{
    IdleWaitHooks hooks;
    const long long uptime = UpgraderSwitches::uptimeAtStartMs();
    if (uptime >= 0) {
        // A start uptime of 1000 at tick count 5000000 gives the offset -4999000, so at tick
        // 5000200 the hook returns 1200.
        const long long offset = uptime - static_cast<long long>(GetTickCount());
        hooks.tickCount = [offset] { return static_cast<unsigned long>(GetTickCount() + offset); };
    } else {
        hooks.tickCount = [] { return static_cast<unsigned long>(GetTickCount()); };
    }
    const int usage = UpgraderSwitches::fixedProcessorUsage();
    if (usage >= 0) {
        hooks.processorUsage = [usage] { return usage; };
    } else {
        // Shared, so that copies of the hook go on with the same meter and its previous sample.
        auto meter = std::make_shared<CProcessorUsage>();
        hooks.processorUsage = [meter] { return static_cast<int>(meter->GetUsage()); };
    }
    hooks.sleep = [](unsigned long ms) { Sleep(ms); };
    return hooks;
}

int waitForIdleProcessor(const IdleWaitHooks& hooks)
{
    hooks.processorUsage();  // the first sample has no interval behind it
    int samples = 1;
    hooks.sleep(kSamplePauseMs);
    int quietSamples = 0;
    unsigned long tick = 0;
    do {
        tick = hooks.tickCount();
        const int usage = hooks.processorUsage();
        ++samples;
        // One busy sample starts the count again from zero: 50 is busy, 49 is quiet.
        if (usage >= kBusyPercent) {
            quietSamples = 0;
        } else if (++quietSamples > kQuietSamplesNeeded) {
            break;
        }
        hooks.sleep(kSamplePauseMs);
    } while (tick < kWaitOnlyBeforeUptimeMs);
    return samples;
}
