/*
 * Moves a window step by step: each timer tick calls Run, which adds the calculator's next
 * distance to the window's present position and stops the timer when the calculator has finished.
 */
#include "deskhub/qzDskTwoPointMovingTask.h"

bool qzDskTwoPointMovingTask::Run()
{
    if (!window || paused)
        return false;
    RECT rect;
    if (!GetWindowRect(window, &rect))
        return false;
    int dx = 0;
    int dy = 0;
    calculator.getNextMovingDistance(rect.left, rect.top, dx, dy);
    if (dx != 0 || dy != 0)
        SetWindowPos(window, nullptr, rect.left + dx, rect.top + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
    if (calculator.isCalculationFinished())
        Stop();
    return true;
}

bool qzDskTwoPointMovingTask::startMoving()
{
    if (!window)
        return false;
    SetInterval(static_cast<UINT>(calculator.getExpectedInterval()));
    // The calculator is reset and started before the timer, since Start may call Run immediately
    // when the interval is 0.
    calculator.reset(false);
    calculator.startCalculation();
    Start();
    paused = false;
    return true;
}

bool qzDskTwoPointMovingTask::pauseMoving()
{
    // The timer goes on ticking; Run merely returns before it asks the calculator.
    paused = true;
    return true;
}

bool qzDskTwoPointMovingTask::resumeMoving()
{
    paused = false;
    return true;
}

bool qzDskTwoPointMovingTask::stopMoving()
{
    paused = false;
    Stop();
    calculator.reset(false);
    return true;
}
