// The arithmetic and pacing of a workstation switch: step distances, clamps of what any process may ask for, the
// wallpaper offset during the animation, and the pace kept with a clock and sleep of the test's own.
#include <gtest/gtest.h>

#include <vector>

#include "shelltap/CDskSwitch.h"

namespace {

struct SwitchCase
{
    const char* name;
    int steps;  // as configured or asked for
    int current;
    int target;
    int width;
    bool scrollEffect;
    int expectedSteps;  // shown
    int expectedStepDistance;
};

const SwitchCase switchCases[] = {
    {"ten steps over two workstations", 10, 0, 2, 1280, true, 10, 256},
    {"three steps truncate", 3, 0, 1, 1280, true, 3, 426},
    {"to the left", 4, 2, 1, 1000, true, 4, -250},
    {"no scroll effect jumps", 10, 0, 1, 1280, false, 0, 128},
    {"zero steps become one", 0, 0, 1, 1280, true, 1, 1280},
    {"negative steps become one", -7, 1, 0, 1280, true, 1, -1280},
    {"steps beyond what deskhub offers", 0x7FFFFFFF, 0, 1, 1280, true, 40, 32},
};

TEST(WorkstationSwitch, StepsAndStepDistances)
{
    for (const SwitchCase& c : switchCases) {
        CDskSwitch state;
        state.setSteps(c.steps);
        state.setScrollEffect(c.scrollEffect);
        ASSERT_TRUE(state.begin(c.current, c.target, c.width)) << c.name;
        EXPECT_EQ(state.distance(), (c.target - c.current) * c.width) << c.name;
        EXPECT_EQ(state.stepDistance(), c.expectedStepDistance) << c.name;
        EXPECT_EQ(state.stepsToShow(), c.expectedSteps) << c.name;
        EXPECT_EQ(state.animating(), c.expectedSteps > 0) << c.name;
    }
}

TEST(WorkstationSwitch, ASwitchToTheCurrentWorkstationChangesNothing)
{
    CDskSwitch state;
    state.beginDeletion(0, 0, 0, 1280);  // a mode left over from before must not make the next switch slide
    state.finish(0, 1280);
    EXPECT_FALSE(state.begin(1, 1, 1280));
    EXPECT_EQ(state.mode(), CDskSwitch::Mode::None);
    EXPECT_FALSE(state.animating());
}

TEST(WorkstationSwitch, DeletionAnimatesOnlyAwayFromAnotherThanTheFirst)
{
    CDskSwitch state;
    state.setSteps(4);
    state.beginDeletion(0, 0, 0, 1280);
    EXPECT_EQ(state.mode(), CDskSwitch::Mode::DeletionOfFirst);
    EXPECT_EQ(state.stepsToShow(), 0);
    state.beginDeletion(2, 2, 1, 1280);
    EXPECT_EQ(state.mode(), CDskSwitch::Mode::Deletion);
    EXPECT_EQ(state.stepDistance(), -320);
    EXPECT_EQ(state.stepsToShow(), 4);
    // Workstation 2 deleted while 0 is current: the mode of a later workstation's deletion, never the one that
    // slides the windows of workstation 1 onto the screen.
    state.beginDeletion(2, 0, 1, 1280);
    EXPECT_EQ(state.mode(), CDskSwitch::Mode::Deletion);
}

TEST(WorkstationSwitch, TheWallpaperAdvancesOneStepPerPaintingAndEndsExactly)
{
    CDskSwitch state;
    state.setSteps(3);
    EXPECT_EQ(state.nextStripOffset(1, 1000), 1000) << "no animation: the current workstation's slot";
    ASSERT_TRUE(state.begin(1, 2, 1000));
    ASSERT_EQ(state.stepsToShow(), 3);
    std::vector<int> offsets;
    for (int i = 0; i < 3; ++i) {
        state.setStep(i);
        offsets.push_back(state.nextStripOffset(2, 1000));
    }
    EXPECT_EQ(offsets, (std::vector<int>{1333, 1666, 1999}));
    state.finish(2, 1000);
    EXPECT_EQ(state.nextStripOffset(2, 1000), 2000);
    EXPECT_EQ(state.mode(), CDskSwitch::Mode::None);
}

TEST(WorkstationSwitch, PauseIsClamped)
{
    EXPECT_EQ(CDskSwitch::clampPause(-5), 0);
    EXPECT_EQ(CDskSwitch::clampPause(10), 10);
    EXPECT_EQ(CDskSwitch::clampPause(0x7FFFFFFF), CDskSwitch::MaxPauseMs);
}

// A clock the steps advance by what each step costs and the sleeps by what they sleep.
struct FakeTime
{
    DWORD now = 1000;
    std::vector<DWORD> sleeps;
};

std::vector<DWORD> pacedSleeps(const std::vector<DWORD>& stepCosts, int pause, bool measured)
{
    FakeTime time;
    CDskSwitch::pace(int(stepCosts.size()), pause, measured, [&](int i) { time.now += stepCosts[i]; },
                     [&] { return time.now; }, [&](DWORD ms) { time.sleeps.push_back(ms); time.now += ms; });
    return time.sleeps;
}

TEST(WorkstationSwitch, EachStepGetsItsPeriodAndSlowStepsShortenThePause)
{
    EXPECT_EQ(pacedSleeps({4, 4, 4, 4}, 10, true), (std::vector<DWORD>{6, 6, 6, 6}));
    EXPECT_EQ(pacedSleeps({15, 3, 10}, 10, true), (std::vector<DWORD>{7})) << "a slow step is followed at once";
    EXPECT_EQ(pacedSleeps({15, 3}, 10, false), (std::vector<DWORD>{10, 10})) << "deletion pauses in full";
    EXPECT_EQ(pacedSleeps({0, 0}, 0x7FFFFFFF, true), (std::vector<DWORD>{20, 20})) << "the pause is bounded";
    EXPECT_TRUE(pacedSleeps({1, 1}, 0, true).empty());
}

}  // namespace
