/*
 * Computes each step from the elapsed time, not from the number of calls, so late ticks do not
 * lengthen the slide. The first getNextMovingDistance starts the clock if startCalculation has
 * not.
 */
#include "share/qzTwoPointMovingCal.h"

#include <cmath>

namespace {
qzTwoPointMovingCal::Clock g_clock = nullptr;

DWORD now()
{
    return g_clock ? g_clock() : GetTickCount();
}
}

void qzTwoPointMovingCal::setClockForTest(Clock clock)
{
    g_clock = clock;
}

void qzTwoPointMovingCal::initMovePoints(POINT from, POINT to)
{
    m_from = from;
    m_to = to;
}

void qzTwoPointMovingCal::reset(bool clearPoints)
{
    if (clearPoints) {
        m_from = POINT{0, 0};
        m_to = POINT{0, 0};
    }
    m_started = false;
    m_finished = false;
    m_startTick = 0;
}

void qzTwoPointMovingCal::startCalculation()
{
    m_startTick = now();
    m_started = true;
    m_finished = false;
}

void qzTwoPointMovingCal::getNextMovingDistance(int left, int top, int& dx, int& dy)
{
    if (!m_started)
        startCalculation();
    // Unsigned subtraction stays right when the tick count wraps to zero.
    DWORD elapsed = now() - m_startTick;
    // A duration of zero or less ends the slide at once.
    double u = m_durationMs > 0 ? static_cast<double>(elapsed) / m_durationMs : 1.0;
    int x = m_to.x, y = m_to.y;
    if (u >= 1.0) {
        m_finished = true;
    } else {
        double eased = 1.0 - (1.0 - u) * (1.0 - u);
        // Halfway through a slide from 0 to 100, eased is 0.75 and x is 75.
        x = m_from.x + static_cast<int>(std::lround((m_to.x - m_from.x) * eased));
        y = m_from.y + static_cast<int>(std::lround((m_to.y - m_from.y) * eased));
    }
    dx = x - left;
    dy = y - top;
}
