/*
 * Turns task-bar mouse and shell events into at most one window per call. A report also returns
 * the state to Idle, so activated() needs a new release before it answers again.
 */
#include "shelltap/TaskClickState.h"

void TaskClickState::press()
{
    state_ = Pressed;
    clickWindow_ = nullptr;
}

void TaskClickState::release(bool windows7)
{
    // On Windows 7 a release without a press goes to Idle; elsewhere a release gives Released from
    // whatever state, CheckedOnce included.
    state_ = !windows7 || state_ == Pressed ? Released : Idle;
}

HWND TaskClickState::report(HWND window)
{
    state_ = Idle;
    clickWindow_ = nullptr;
    return window;
}

HWND TaskClickState::buttonChecked(HWND window)
{
    if (!window || (state_ != Pressed && state_ != CheckedOnce))
        return nullptr;
    if (state_ == Pressed) {
        state_ = CheckedOnce;
        clickWindow_ = window;
        return nullptr;
    }
    return window == clickWindow_ ? report(window) : nullptr;
}

HWND TaskClickState::bandClicked(HWND window)
{
    report(nullptr);
    return window;
}

HWND TaskClickState::activated(HWND window)
{
    if (state_ != Released || !window)
        return nullptr;
    return report(window);
}
