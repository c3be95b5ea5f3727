#include "upgrader/IdleWait.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A clock that advances only by the waits, and a scripted usage meter.
struct FakeMachine {
    unsigned long tick;
    std::vector<int> usage;  // the last value repeats
    size_t samples = 0;
    std::vector<unsigned long> sleeps;

    IdleWaitHooks hooks()
    {
        IdleWaitHooks h;
        h.tickCount = [this] { return tick; };
        h.processorUsage = [this] {
            const int value = usage[samples < usage.size() ? samples : usage.size() - 1];
            ++samples;
            return value;
        };
        h.sleep = [this](unsigned long ms) {
            sleeps.push_back(ms);
            tick += ms;
        };
        return h;
    }
};

TEST(IdleWaitTest, WaitsOnlyInTheFirstFiveMinutes)
{
    const struct {
        const char* name;
        unsigned long uptime;
        std::vector<int> usage;
        int samples;
    } cases[] = {
        // After five minutes: one discarded sample, one more, two pauses.
        {"long up", 3600000, {0}, 2},
        {"long up and busy", 300000, {100}, 2},
        // Quiet from the start: the wait ends after 101 samples under 50.
        {"quiet", 0, {0}, 1 + 101},
        {"49 is quiet", 0, {49}, 1 + 101},
        // A busy sample starts the count again.
        {"busy once", 0, {0, 0, 0, 0, 50, 0}, 1 + 3 + 1 + 101},
        // Busy the whole time: sampling stops once the five minutes have passed.
        {"busy near the limit", 299000, {90}, 1 + 5},
        {"busy from the start", 0, {50}, 1 + 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine machine{c.uptime, c.usage};
        EXPECT_EQ(c.samples, waitForIdleProcessor(machine.hooks()));
        EXPECT_EQ(static_cast<size_t>(c.samples), machine.samples);
        ASSERT_FALSE(machine.sleeps.empty());
        for (unsigned long ms : machine.sleeps)
            EXPECT_EQ(200u, ms);
    }
}

TEST(IdleWaitTest, AQuietEndSkipsTheLastPause)
{
    FakeMachine machine{0, {0}};
    waitForIdleProcessor(machine.hooks());
    // The first pause, then one after each of the first 100 quiet samples.
    EXPECT_EQ(101u, machine.sleeps.size());
}

}  // namespace
