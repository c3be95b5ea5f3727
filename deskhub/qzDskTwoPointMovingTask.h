#pragma once
// A window slide: on every tick the window moves by what share's slide calculator gives, until it reports the
// slide finished. The edge auto-hide object drives it through qzIAutoHideMoving.
#include "deskhub/qzDskTimerTask.h"
#include "share/qzIAutoHideMoving.h"
#include "share/qzTwoPointMovingCal.h"

class qzDskTwoPointMovingTask : public qzDskTimerTask, public qzIAutoHideMoving
{
public:
    qzDskTwoPointMovingTask() = default;
    ~qzDskTwoPointMovingTask() override = default;

    bool Run() override;

    void setWindow(HWND wnd) override { window = wnd; }
    void initMovePoints(POINT from, POINT to) override { calculator.initMovePoints(from, to); }
    void setDuration(int ms) override { calculator.setDuration(ms); }
    bool startMoving() override;
    bool pauseMoving() override;
    bool resumeMoving() override;
    bool stopMoving() override;
    bool isPaused() override { return paused; }
    bool isMoving() override { return IsRunning(); }
    POINT getFromPoint() override { return calculator.getFromPoint(); }
    POINT getToPoint() override { return calculator.getToPoint(); }

private:
    qzTwoPointMovingCal calculator;
    HWND window = nullptr;
    bool paused = false;
};
