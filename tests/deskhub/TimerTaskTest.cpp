// Timer tasks and the window slide driven by share's calculator, on a clock the test sets.
#include <gtest/gtest.h>

#include "deskhub/qzDskTimerTask.h"
#include "deskhub/qzDskTwoPointMovingTask.h"
#include "share/CErrLog.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"
#include "toolkit/qzException.h"

namespace {

class CountingTask : public qzDskTimerTask
{
public:
    bool Run() override
    {
        ++runs;
        return true;
    }
    int runs = 0;
};

// The calculator takes its clock as a plain function pointer, which cannot carry a test object, so
// the time lives in a variable at namespace scope. It moves only when a test changes it.
DWORD testClock = 0;
DWORD readTestClock() { return testClock; }

class Slide : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qzTwoPointMovingCal::setClockForTest(&readTestClock);
        testClock = 1000;
        window = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 100, 100, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        // The clock is set through a static function and outlives the slide objects. Without this
        // reset, later tests in the process would go on reading a time that stands still.
        qzTwoPointMovingCal::setClockForTest(nullptr);
        DestroyWindow(window);
    }
    POINT position() const
    {
        RECT rect;
        GetWindowRect(window, &rect);
        return POINT{rect.left, rect.top};
    }

    HWND window = nullptr;
};

// No interval is set here, so Start calls Run directly, once, and leaves nothing running. Stop on
// a task that was never started returns 0.
TEST(TimerTask, IntervalZeroRunsOnceWithoutATimerAndStoppingIdleDoesNothing)
{
    CountingTask task;
    EXPECT_EQ(task.Stop(), 0);
    EXPECT_TRUE(task.Start());
    EXPECT_EQ(task.runs, 1);
    EXPECT_FALSE(task.IsRunning());
}

TEST(TimerTask, AThreadTimerRunsTheTaskUntilStopped)
{
    CountingTask task;
    task.SetInterval(10);
    ASSERT_TRUE(task.Start());
    // A thread timer reaches its callback only when the thread dispatches messages, so the wait
    // has to pump; merely sleeping would leave runs at 0.
    EXPECT_TRUE(qztest::waitForPumping([&] { return task.runs >= 3; }, 10000));
    EXPECT_NE(task.Stop(), 0);
    const int stoppedAt = task.runs;
    MSG message;
    // Pumping goes on for 200 ms, room for many ticks at an interval of 10 ms, so a timer that
    // survived Stop would show in the count.
    const DWORD until = GetTickCount() + 200;
    while (GetTickCount() < until)
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    EXPECT_EQ(task.runs, stoppedAt) << "no tick after Stop";
}

class ThrowingTask : public qzDskTimerTask
{
public:
    bool Run() override
    {
        ++runs;
        throw qzException(L"the task's own words", L".\\TimerTaskTest", __LINE__);
    }
    int runs = 0;
};

TEST(TimerTask, AFaultInATaskIsLoggedWithItsOwnMessageAndTheTimerGoesOn)
{
    qztest::TestEnvironment env;
    CErrLog::AutoGenRandomFileName(nullptr);
    ThrowingTask task;
    task.SetInterval(10);
    ASSERT_TRUE(task.Start());
    // The second run is the proof that the first exception neither escaped through the message
    // loop nor ended the timer.
    EXPECT_TRUE(qztest::waitForPumping([&] { return task.runs >= 2; }, 10000));
    task.Stop();
    const auto log = qztest::readFile(CErrLog::GetLogFileName());
    ASSERT_TRUE(log.has_value());
    EXPECT_NE(log->find(qztest::narrow(L"the task's own words")), std::string::npos);
}

TEST_F(Slide, WithoutAWindowNothingStarts)
{
    qzDskTwoPointMovingTask slide;
    EXPECT_FALSE(slide.startMoving());
    EXPECT_FALSE(slide.isMoving());
}

TEST_F(Slide, AFinishedSlideMovesOnceAndStops)
{
    qzDskTwoPointMovingTask slide;
    slide.setWindow(window);
    slide.initMovePoints(POINT{100, 100}, POINT{300, 40});
    // With a duration of 0 the slide is already over at its first step, although the test clock
    // has not moved since the start.
    slide.setDuration(0);
    ASSERT_TRUE(slide.startMoving());
    EXPECT_TRUE(slide.isMoving());
    // Run is called by hand and no messages are pumped, so each call is exactly one step at the
    // time the test has set.
    slide.Run();
    EXPECT_EQ(position().x, 300);
    EXPECT_EQ(position().y, 40);
    EXPECT_FALSE(slide.isMoving());
}

TEST_F(Slide, APausedSlideStaysAndResumesFromWhereTheWindowIs)
{
    qzDskTwoPointMovingTask slide;
    slide.setWindow(window);
    slide.initMovePoints(POINT{100, 100}, POINT{300, 100});
    slide.setDuration(100);
    ASSERT_TRUE(slide.startMoving());
    slide.pauseMoving();
    // Half of the duration passes during the pause, and Run must leave the window alone meanwhile.
    testClock += 50;
    slide.Run();
    EXPECT_EQ(position().x, 100) << "paused";
    EXPECT_TRUE(slide.isPaused());
    // Meanwhile someone moved the window: the slide goes on from there.
    SetWindowPos(window, nullptr, 150, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    slide.resumeMoving();
    slide.Run();
    // The 50 ms that passed while paused count: 50 of 100 ms is three quarters of the way, 150 of
    // the 200 pixels between the two points, which added to the starting 100 gives 250.
    EXPECT_EQ(position().x, 100 + 150) << "three quarters of the eased way at half the time";
    // This makes 110 ms since the start, past the duration of 100, so the step lands exactly on
    // the end point and ends the slide.
    testClock += 60;
    slide.Run();
    EXPECT_EQ(position().x, 300);
    EXPECT_FALSE(slide.isMoving());
    EXPECT_TRUE(slide.stopMoving());
}

}  // namespace
