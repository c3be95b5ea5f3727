/*
 * Works out the arithmetic of one sliding animation and paces its steps. A switch or a deletion
 * fixes the starting strip offset, the distance and the distance per step; each later request for
 * the strip's offset then adds one such step. A step counter below the step count means that an
 * animation is running, so the paths that end or skip one set the two equal.
 */
#include "shelltap/CDskSwitch.h"

int CDskSwitch::clampSteps(int steps)
{
    return steps < MinSteps ? MinSteps : steps > MaxSteps ? MaxSteps : steps;
}

int CDskSwitch::clampPause(int pauseMs)
{
    return pauseMs < 0 ? 0 : pauseMs > MaxPauseMs ? MaxPauseMs : pauseMs;
}

void CDskSwitch::setSteps(int steps)
{
    steps_ = clampSteps(steps);
    stepCounter_ = steps_;
}

void CDskSwitch::travel(int from, int to, int width)
{
    stepCounter_ = 0;
    stripOffset_ = from * width;
    distance_ = to * width - stripOffset_;
    // Whole pixels only: 1366 over 40 steps gives 34 a step, 1360 in all, and finish() makes up
    // the last 6. setSteps() keeps the divisor at 1 or more.
    stepDistance_ = distance_ / steps_;
}

bool CDskSwitch::begin(int current, int target, int width)
{
    if (target == current)
        return false;
    mode_ = Mode::Switch;
    travel(current, target, width);
    return true;
}

void CDskSwitch::beginDeletion(int deleted, int oldCurrent, int newCurrent, int width)
{
    if (deleted != 0) {
        mode_ = Mode::Deletion;
        travel(oldCurrent, newCurrent, width);
        return;
    }
    mode_ = Mode::DeletionOfFirst;
    stepCounter_ = 0;
    stripOffset_ = distance_ = stepDistance_ = 0;
}

int CDskSwitch::stepsToShow()
{
    if (scrollEffect_ && (mode_ == Mode::Switch || mode_ == Mode::Deletion))
        return steps_;
    stepCounter_ = steps_;
    return 0;
}

int CDskSwitch::nextStripOffset(int current, int width)
{
    stripOffset_ = animating() ? stripOffset_ + stepDistance_ : current * width;
    return stripOffset_;
}

void CDskSwitch::finish(int current, int width)
{
    mode_ = Mode::None;
    stepCounter_ = steps_;
    stripOffset_ = current * width;
    distance_ = stepDistance_ = 0;
}

void CDskSwitch::pace(int n, int pauseMs, bool measured, const std::function<void(int)>& step,
                      const std::function<DWORD()>& clock, const std::function<void(DWORD)>& sleep)
{
    const DWORD pause = static_cast<DWORD>(clampPause(pauseMs));
    DWORD started = clock();
    for (int i = 0; i < n; ++i) {
        step(i);
        // Unsigned subtraction stays right when the tick count wraps. With a pause of 20, a step
        // that took 5 sleeps 15 more.
        const DWORD took = clock() - started;
        if (!measured)
            sleep(pause);
        else if (took < pause)
            sleep(pause - took);
        // The next step's time starts after the pause, so that every step gets its full period.
        started = clock();
    }
}
