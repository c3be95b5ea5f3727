#pragma once
// The slide calculator: where a window sliding from one point to another should be now. The slide eases
// out: target = from + (to - from) * (1 - (1 - u)^2), u = elapsed / duration; at u >= 1 it is at `to`.
#include <windows.h>

class qzTwoPointMovingCal
{
public:
    typedef DWORD (*Clock)();

    void initMovePoints(POINT from, POINT to);
    void setDuration(int ms) { m_durationMs = ms; }
    int getDuration() const { return m_durationMs; }
    // The tick period a caller should use.
    int getExpectedInterval() const { return 10; }
    // clearPoints false keeps the points and clears the progress.
    void reset(bool clearPoints);
    void startCalculation();
    // The distance from (left, top) to where the window should be now; finishes once the time is up.
    void getNextMovingDistance(int left, int top, int& dx, int& dy);
    bool isCalculationFinished() const { return m_finished; }
    POINT getFromPoint() const { return m_from; }
    POINT getToPoint() const { return m_to; }

    // Test seam: the millisecond clock (GetTickCount when null).
    static void setClockForTest(Clock clock);

    static const int DefaultDurationMs = 200;

private:
    POINT m_from = {0, 0};
    POINT m_to = {0, 0};
    int m_durationMs = DefaultDurationMs;
    DWORD m_startTick = 0;
    bool m_started = false;
    bool m_finished = false;
};
