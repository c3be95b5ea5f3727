#pragma once
// Which task-bar click brings a window to the current workstation. The task bar tells it in different ways on each
// version: Windows 7 arms on a press and release (of a button or a thumbnail) and delivers the window with the band's
// activation message; Windows XP and Vista check the pressed button twice, or send the band a click notification or
// message 139. Each event returns the window to report, or null.
#include <windows.h>

class TaskClickState
{
public:
    enum State { Idle = 0, Pressed = 1, Released = 2, CheckedOnce = 4 };

    void press();
    void release(bool windows7);
    // A button of `window` shown checked (Windows XP and Vista); null or a non-window changes nothing.
    HWND buttonChecked(HWND window);
    // The band's click notification from the task-button window, with the clicked button's window.
    HWND bandClicked(HWND window);
    // Message 139, or the Windows 7 activation message, with the window it names (null: none).
    HWND activated(HWND window);

    State state() const { return state_; }

private:
    HWND report(HWND window);

    State state_ = Idle;
    HWND clickWindow_ = nullptr;
};
