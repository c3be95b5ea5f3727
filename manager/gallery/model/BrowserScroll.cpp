/*
 * Keeps the row's position as m_committed + m_drag and tells the host how far to move it. Pointer
 * releases and page turns end in startScroll, which fixes m_target and m_step and starts the
 * timer; each tick then goes through moveBy, past the target, back, and exactly onto it. settleAt
 * ends the movement and reports the page. A jump in gotoPage skips the animation.
 */
#include "manager/gallery/model/BrowserScroll.h"
#include <algorithm>
#include <cstdlib>

BrowserScroll::BrowserScroll(BrowserScrollHost& host, int pageWidth) : m_host(host), m_width(pageWidth)
{
}

void BrowserScroll::reset()
{
    m_host.stopTimer();
    m_drag = m_committed = m_target = m_step = 0;
    m_state = EBSS_IDLE;
}

void BrowserScroll::press(int x)
{
    m_mouseDown = true;
    m_lastX = x;
    m_flickStart = m_lastMotionTick = m_host.now();
    m_lastMove = m_moveSum = 0;
    // A running animation stops where it is.
    m_host.stopTimer();
    m_state = EBSS_PRESSED;
    m_startOffset = m_drag;
}

void BrowserScroll::drag(int x)
{
    if (m_host.pageCount() < 1 || !m_mouseDown)
        return;
    const int dx = x - m_lastX;
    m_lastX = x;
    const unsigned long now = m_host.now();
    // A pause of more than 500 ms starts a new measurement, so only the movement after it can
    // count as a flick; m_startOffset remembers how far the row was already displaced.
    if (now - m_lastMotionTick > static_cast<unsigned long>(FlickWindowMs)) {
        m_flickStart = now;
        m_lastMove = m_moveSum = 0;
        m_startOffset = m_drag;
    }
    m_lastMotionTick = now;
    m_lastMove = dx;
    m_moveSum += dx;
    moveBy(2 * dx);
}

void BrowserScroll::release()
{
    // A release without its press (the capture went elsewhere first) must not end an animation as a drag.
    if (!m_mouseDown)
        return;
    m_mouseDown = false;
    m_state = EBSS_IDLE;
    if (m_drag == 0)
        return;
    unsigned long elapsed = m_host.now() - m_flickStart;
    if (elapsed == 0)
        elapsed = 1;
    // The last move must agree with the sum, so a drag that turns back at the end is no flick. A
    // press that only stopped an animation has both at 0 and settles through slowRelease. The wide
    // type keeps the product from overflowing.
    const bool sameDirection = static_cast<long long>(m_lastMove) * m_moveSum > 0;
    if (elapsed <= static_cast<unsigned long>(FlickWindowMs) && sameDirection)
        flick(elapsed);
    else
        slowRelease();
}

void BrowserScroll::flick(unsigned long elapsed)
{
    // For example, 60 pixels in 200 ms give 60 * 1000 / 200 / 20 = 15, the fastest class; 20
    // pixels in 400 ms give 2, the slowest.
    const long long speed = std::llabs(static_cast<long long>(m_moveSum) * 1000 / static_cast<long long>(elapsed) / 20);
    const int slowness = speed >= 7 ? 1 : (speed >= 3 ? 2 : 3);
    const int width = std::abs(m_width);
    // With width 500, m_committed 0, m_startOffset -300 and m_drag now -380, the offsets become
    // -500 and 120. The row stays at -380, but a flick to the left now aims at -1000 if a page
    // follows.
    if (std::abs(m_startOffset) >= m_width / 2) {
        // The drag before the flick had already uncovered most of a page: that page counts as reached.
        if (m_startOffset > 0) {
            m_committed += width;
            m_drag -= width;
        } else if (m_startOffset < 0) {
            m_committed -= width;
            m_drag += width;
        }
    }
    if (m_moveSum < 0)
        startScroll(slowness, hasPageAfter() ? -(m_width + m_drag) : -m_drag);
    else
        startScroll(slowness, m_committed < 0 ? m_width - m_drag : -m_drag);
}

void BrowserScroll::slowRelease()
{
    // The page turns only when dragged by more than half its width: at width 500, a displacement
    // of -300 puts the middle at -50 and goes on to the next page, while -200 puts it at 50 and
    // goes back.
    const int middle = m_committed + m_width / 2 + m_drag;
    int distance = -m_drag;
    if (middle < m_committed && hasPageAfter())
        distance = -(m_width - std::abs(m_drag));
    else if (middle > m_committed + m_width && m_committed < 0)
        distance = m_width - std::abs(m_drag);
    startScroll(1, distance);
}

bool BrowserScroll::hasPageAfter() const
{
    return m_host.rowWidth() > std::abs(m_committed) + m_width;
}

int BrowserScroll::lowestOffset() const
{
    // Without pages the row rests at 0 like with one.
    return -(std::max(m_host.pageCount(), 1) - 1) * m_width;
}

void BrowserScroll::startScroll(int slowness, int distance)
{
    // Clamping changes distance along with the target, so the sign of the step still points the
    // right way.
    m_target = m_committed + m_drag + distance;
    const int lowest = lowestOffset();
    if (m_target < lowest) {
        distance += lowest - m_target;
        m_target = lowest;
    }
    if (m_target > 0) {
        distance -= m_target;
        m_target = 0;
    }
    // Pixels per tick: width 500 gives 40, 20 or 13 for slowness 1, 2 or 3.
    m_step = distance == 0 ? 0 : (distance > 0 ? 2 : -2) * std::abs(m_width) / slowness / 25;
    // With no way to go, or a step too small to get there, the animation would never end.
    if (m_step == 0) {
        settleAt(m_target);
        return;
    }
    m_state = EBSS_OVERSHOOT;
    m_host.startTimer(TickPeriodMs);
}

void BrowserScroll::tick()
{
    moveBy(m_step);
}

void BrowserScroll::moveBy(int dx)
{
    m_drag += dx;
    if (dx != 0)
        m_host.moveRow(dx);
    commitWholePages();
    if (m_state == EBSS_PRESSED || m_state == EBSS_IDLE)
        return;
    int goal = m_target;
    if (m_state == EBSS_OVERSHOOT)
        goal += m_step > 0 ? Overshoot : -Overshoot;
    const int remaining = goal - (m_committed + m_drag);
    if (remaining == 0 && m_state == EBSS_LAST_STEP) {
        settleAt(m_target);
        return;
    }
    const bool reached = remaining == 0 || (remaining < 0 && m_step > 0) || (remaining > 0 && m_step < 0);
    if (!reached)
        return;
    const int toTarget = m_target - (m_committed + m_drag);
    if (m_state == EBSS_OVERSHOOT) {
        m_state = EBSS_RETURN;
        // The row is at least Overshoot (10) pixels past the target here, so a quarter of the way
        // back is never 0; an Overshoot below 4 could give a step of 0 and an animation that never
        // ends.
        m_step = toTarget / 4;
    } else if (m_state == EBSS_RETURN) {
        m_state = EBSS_LAST_STEP;
        m_step = toTarget;
    }
}

void BrowserScroll::commitWholePages()
{
    if (m_width == 0 || std::abs(m_drag) <= m_width)
        return;
    // Moves whole pages from m_drag to m_committed while their sum, the row's position, stays the
    // same: at width 500, a displacement of -1100 becomes -1000 committed and -100 left.
    const int pages = m_drag / m_width;
    const int shift = pages * m_width;
    if (std::abs(shift) >= 1 && std::abs(shift) < m_host.rowWidth()) {
        m_committed += shift;
        m_drag -= shift;
    }
}

void BrowserScroll::settleAt(int target)
{
    const int dx = target - (m_committed + m_drag);
    if (dx != 0)
        m_host.moveRow(dx);
    m_drag = 0;
    m_step = 0;
    m_committed = m_target = target;
    m_state = EBSS_IDLE;
    m_host.stopTimer();
    // Reported last, when offsets, state and timer are at rest, so currentPage gives the new page
    // and the host may start another movement from the call.
    m_host.pageSettled(currentPage());
}

void BrowserScroll::pagePrevious()
{
    if (m_host.pageCount() < 1)
        return;
    if (m_committed < 0) {
        startScroll(1, m_width - m_drag);
        return;
    }
    // On the first page there is nowhere to go, so the row is pushed 80 pixels aside and springs
    // back.
    moveBy(Bump);
    startScroll(1, -m_drag);
}

void BrowserScroll::pageNext()
{
    if (m_host.pageCount() < 1)
        return;
    if (std::abs(m_committed) + m_width < m_host.rowWidth()) {
        startScroll(1, std::abs(m_drag) - m_width);
        return;
    }
    moveBy(-Bump);
    startScroll(1, -m_drag);
}

bool BrowserScroll::gotoPage(int page, bool jump, bool notify)
{
    if (page < 0)
        return false;
    const int last = std::max(m_host.pageCount() - 1, 0);
    page = std::min(page, last);
    if (jump) {
        const int offset = -(page * m_width);
        if (offset != m_committed)
            m_host.moveRow(offset - m_committed);
        m_committed = m_target = offset;
        if (notify)
            m_host.pageSettled(currentPage());
        return true;
    }
    const int current = currentPage();
    // A distant page is reached by a silent jump to its neighbour and one animated turn: from 0 to
    // 5, the row jumps to 4 and then turns.
    if (std::abs(page - current) > 1)
        gotoPage(current < page ? page - 1 : page + 1, true, false);
    if (current < page)
        pageNext();
    else if (current > page)
        pagePrevious();
    return true;
}

void BrowserScroll::clampToPages()
{
    if (m_committed < lowestOffset())
        gotoPage(std::max(m_host.pageCount() - 1, 0), true, true);
}

bool BrowserScroll::isBusy(bool animationOnly) const
{
    // A held button counts as busy unless only animations are asked for.
    if (animationOnly)
        return m_state != EBSS_PRESSED && m_state != EBSS_IDLE;
    return m_state != EBSS_IDLE;
}

int BrowserScroll::currentPage() const
{
    return m_width == 0 ? 0 : std::abs(m_committed) / m_width;
}
