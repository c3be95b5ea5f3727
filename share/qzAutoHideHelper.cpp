/*
 * Docks a window to an edge of its monitor's work area, slides it out of view when the cursor
 * stays away, and brings it back when the cursor touches the visible band. The end of a move picks
 * the edge through edgeNear, attachedEdge computes the shown place and starts the poll timer, and
 * poll() then switches between shown and hidden. m_shown is the reference for hiding, returning
 * and saving, so it must be set before hiddenPosition is used. A second timer delays saving.
 */
#include "share/qzAutoHideHelper.h"

#include "share/CErrLog.h"
#include "share/ShareUiHelpers.h"
#include "share/qzAttachedWindowData.h"

#include <algorithm>

namespace {

// When the window is larger than the work area, high falls below low and low wins: height 1200 in
// a work area from 0 to 1040 gives high = -160 and the result 0, keeping the top edge visible.
int clampInt(int value, int low, int high)
{
    return high < low ? low : std::min(std::max(value, low), high);
}

bool windowRect(HWND wnd, RECT& rect)
{
    return wnd && GetWindowRect(wnd, &rect);
}

bool g_cursorForced = false;
POINT g_forcedCursor = {0, 0};

bool cursorPosition(POINT& position)
{
    if (g_cursorForced) {
        position = g_forcedCursor;
        return true;
    }
    return GetCursorPos(&position) != FALSE;
}

} // namespace

qzAutoHideHelper::qzAutoHideHelper(HWND wnd, qzIAutoHideMoving* moving) : m_wnd(wnd), m_moving(moving) {}

qzAutoHideHelper::~qzAutoHideHelper()
{
    if (m_wnd && IsWindow(m_wnd)) {
        KillTimer(m_wnd, PollTimerId);
        KillTimer(m_wnd, SaveTimerId);
    }
    // The timer can no longer fire, so a waiting save is done now, before the data it needs is
    // released.
    if (m_savePending)
        saveNow();
    if (m_data)
        m_data->Release();
}

void qzAutoHideHelper::setSaveData(qzAttachedWindowData* data)
{
    if (m_data)
        m_data->Release();
    m_data = data;
}

RECT qzAutoHideHelper::workArea(const RECT& window) const
{
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    HMONITOR monitor = MonitorFromRect(&window, MONITOR_DEFAULTTONEAREST);
    if (monitor && GetMonitorInfoW(monitor, &info))
        return info.rcWork;
    // Falls back to the whole primary screen, taskbar included, if the monitor cannot be queried.
    RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return screen;
}

// Fixes one axis to the edge and clamps the other into the work area. A window 300 wide docked
// right in a work area from 0 to 1920 gets x = 1620; without keepPosition, a height of 200 and
// hint.y = 500 give y = 400.
POINT qzAutoHideHelper::shownPosition(const RECT& window, int edge, bool keepPosition, POINT hint) const
{
    RECT work = workArea(window);
    const int width = window.right - window.left, height = window.bottom - window.top;
    POINT at = {window.left, window.top};
    if (edge == EAE_LEFT || edge == EAE_RIGHT) {
        at.x = edge == EAE_LEFT ? work.left : work.right - width;
        at.y = clampInt(keepPosition ? window.top : hint.y - height / 2, work.top, work.bottom - height);
    } else {
        at.y = edge == EAE_TOP ? work.top : work.bottom - height;
        at.x = clampInt(keepPosition ? window.left : hint.x - width / 2, work.left, work.right - width);
    }
    return at;
}

// Starts from m_shown and changes only the axis across the edge. With a work area from 0 to 1920
// and a width of 300, left gives x = -297 and right gives 1917. Pass the shown rectangle: the
// hidden one lies mostly off its monitor and could select a neighbouring one.
POINT qzAutoHideHelper::hiddenPosition(const RECT& window, int edge) const
{
    RECT work = workArea(window);
    const int width = window.right - window.left, height = window.bottom - window.top;
    POINT at = m_shown;
    switch (edge) {
    case EAE_LEFT: at.x = work.left - width + VisibleBand; break;
    case EAE_TOP: at.y = work.top - height + VisibleBand; break;
    case EAE_RIGHT: at.x = work.right - VisibleBand; break;
    case EAE_BOTTOM: at.y = work.bottom - VisibleBand; break;
    }
    return at;
}

// The differences are signed, so a window pushed beyond an edge counts as near: a top 20 pixels
// above the work area gives -20. The order of the tests decides corners, where top wins over left
// and right.
int qzAutoHideHelper::edgeNear(const RECT& window) const
{
    RECT work = workArea(window);
    if (window.top - work.top <= SnapDistance)
        return EAE_TOP;
    if (window.left - work.left <= SnapDistance)
        return EAE_LEFT;
    if (work.right - window.right <= SnapDistance)
        return EAE_RIGHT;
    if (work.bottom - window.bottom <= SnapDistance)
        return EAE_BOTTOM;
    return EAE_NONE;
}

void qzAutoHideHelper::moveTo(POINT target, bool animate)
{
    RECT now;
    if (!windowRect(m_wnd, now))
        return;
    if (animate && m_moving) {
        // An earlier slide is ended before the new points are set. If there is no slide object or
        // it does not start, the window jumps to the target instead.
        m_moving->stopMoving();
        m_moving->initMovePoints(POINT{now.left, now.top}, target);
        m_moving->setDuration(SlideMs);
        if (m_moving->startMoving())
            return;
    }
    SetWindowPos(m_wnd, nullptr, target.x, target.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
}

bool qzAutoHideHelper::attachedEdge(HWND wnd, qzAttachedWindowData* data, bool animate, POINT hint, bool hideNow,
                                    bool keepPosition, bool save)
{
    if (!data)
        return false;
    if (wnd)
        m_wnd = wnd;
    int edge = data->getEdge();
    // A saved edge of 0 is a valid undocked state, so this reports success, unlike the other
    // overload.
    if (edge < EAE_LEFT || edge > EAE_BOTTOM) {
        resetAttachState();
        return true;
    }
    RECT window;
    if (!windowRect(m_wnd, window))
        return false;
    // The saved place, then kept along the edge.
    OffsetRect(&window, data->getX() - window.left, data->getY() - window.top);
    // Moves the window first because the overload called below reads its real rectangle to find
    // the monitor and the place along the edge.
    SetWindowPos(m_wnd, nullptr, window.left, window.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    (void)keepPosition;
    return attachedEdge(m_wnd, edge, animate, hint, hideNow, true, save);
}

bool qzAutoHideHelper::attachedEdge(HWND wnd, int edge, bool animate, POINT hint, bool hideNow, bool keepPosition,
                                    bool save)
{
    if (wnd)
        m_wnd = wnd;
    RECT window;
    if (edge < EAE_LEFT || edge > EAE_BOTTOM || !windowRect(m_wnd, window)) {
        resetAttachState();
        return false;
    }
    m_edge = edge;
    m_shown = shownPosition(window, edge, keepPosition, hint);
    // Shifts the rectangle to the shown place, so that hiddenPosition works from there and not
    // from where the window was.
    OffsetRect(&window, m_shown.x - window.left, m_shown.y - window.top);
    m_hidden = hideNow;
    m_leftSince = 0;
    moveTo(hideNow ? hiddenPosition(window, edge) : m_shown, animate);
    SetTimer(m_wnd, PollTimerId, PollMs, nullptr);
    if (save)
        saveNow();
    return true;
}

void qzAutoHideHelper::resetAttachState()
{
    m_edge = EAE_NONE;
    m_hidden = false;
    m_leftSince = 0;
    if (m_wnd && IsWindow(m_wnd))
        KillTimer(m_wnd, PollTimerId);
    if (m_moving && m_moving->isMoving())
        m_moving->stopMoving();
}

void qzAutoHideHelper::setCursorPosForTest(const POINT* position)
{
    g_cursorForced = position != nullptr;
    if (position)
        g_forcedCursor = *position;
}

void qzAutoHideHelper::enableSavedTimer()
{
    // Setting a timer with the same id restarts its delay, so a further change postpones the save.
    if (m_wnd && SetTimer(m_wnd, SaveTimerId, SaveDelayMs, nullptr))
        m_savePending = true;
}

void qzAutoHideHelper::saveNow()
{
    m_savePending = false;
    if (!m_data)
        return;
    RECT window;
    // A docked window may be hidden or in mid-slide, so its shown place is saved, not its current
    // one. Undocked, the current rectangle counts, since m_shown may be left from an earlier
    // docking.
    POINT at = m_shown;
    if (m_edge == EAE_NONE && windowRect(m_wnd, window))
        at = POINT{window.left, window.top};
    m_data->setEdge(m_edge);
    m_data->setX(at.x);
    m_data->setY(at.y);
    if (!m_data->save())
        CErrLog::Write(qzGetLogString(L"File msg: %s line: %d - ", L".\\qzAutoHideHelper", __LINE__) +
                       L"The docked place could not be saved.");
}

void qzAutoHideHelper::poll()
{
    if (m_edge == EAE_NONE) {
        KillTimer(m_wnd, PollTimerId);
        return;
    }
    // The rectangle is still changing during a slide, so no decision is made until it ends.
    if (m_moving && m_moving->isMoving())
        return;
    RECT window;
    POINT cursor;
    if (!windowRect(m_wnd, window) || !cursorPosition(cursor))
        return;
    bool over = PtInRect(&window, cursor) != FALSE;
    if (m_hidden) {
        if (over) {
            m_hidden = false;
            m_leftSince = 0;
            moveTo(m_shown, true);
        }
        return;
    }
    // A held button restarts the wait, so the window does not hide during a drag that leaves it.
    if (over || isMouseLeftButtonDown()) {
        m_leftSince = 0;
        return;
    }
    DWORD now = GetTickCount();
    // 0 stands for "the cursor has not left". The first poll outside only notes the time; later
    // ones compare against it.
    if (m_leftSince == 0) {
        m_leftSince = now;
        return;
    }
    // Unsigned subtraction stays right when the tick count wraps: 0x64 - 0xFFFFFF9C is 200 ms.
    if (now - m_leftSince >= HideDelayMs) {
        m_hidden = true;
        OffsetRect(&window, m_shown.x - window.left, m_shown.y - window.top);
        moveTo(hiddenPosition(window, m_edge), true);
    }
}

bool qzAutoHideHelper::autoHideWndProcImp(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam, RECT* rect)
{
    if (wnd && wnd != m_wnd)
        return false;
    try {
        if (message == WM_TIMER && wParam == PollTimerId) {
            poll();
            return true;
        }
        if (message == WM_TIMER && wParam == SaveTimerId) {
            // SetTimer repeats until killed, so this makes the save happen once.
            KillTimer(m_wnd, SaveTimerId);
            saveNow();
            return true;
        }
        if (message == WM_EXITSIZEMOVE) {
            RECT window;
            if (rect)
                window = *rect;
            else if (!windowRect(m_wnd, window))
                return false;
            int edge = edgeNear(window);
            POINT hint = {window.left, window.top};
            if (edge != EAE_NONE)
                attachedEdge(m_wnd, edge, false, hint, false, true, false);
            else
                resetAttachState();
            enableSavedTimer();
        }
    } catch (...) {
        CErrLog::Write(qzGetLogString(L"File msg: %s line: %d - ", L".\\qzAutoHideHelper", __LINE__) +
                       L"Edge auto-hide failed on a message.");
    }
    (void)lParam;
    // Also reached after WM_EXITSIZEMOVE, so the window's own procedure still handles that
    // message.
    return false;
}
