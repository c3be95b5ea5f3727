#pragma once
// A slide that the edge auto-hide object drives; the desktop program implements it with a timer task.
#include <windows.h>

class qzIAutoHideMoving
{
public:
    virtual ~qzIAutoHideMoving() {}
    virtual void setWindow(HWND wnd) = 0;
    virtual void initMovePoints(POINT from, POINT to) = 0;
    virtual void setDuration(int ms) = 0;
    virtual bool startMoving() = 0;
    virtual bool pauseMoving() = 0;
    virtual bool resumeMoving() = 0;
    virtual bool stopMoving() = 0;
    virtual bool isPaused() = 0;
    virtual bool isMoving() = 0;
    virtual POINT getFromPoint() = 0;
    virtual POINT getToPoint() = 0;
};
