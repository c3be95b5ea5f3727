#include "shelltap/WindowSubclass.h"

#include "share/CErrLog.h"

WindowSubclass::WindowSubclass(const wchar_t* logSource, bool checkFramePos)
    : logSource_(logSource), checkFramePos_(checkFramePos)
{
}

bool WindowSubclass::install(HWND window, WNDPROC procedure)
{
    if (installed())
        return true;
    if (!window)
        return false;
    SetLastError(0);
    const LONG_PTR previous = SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    if (previous == 0 && GetLastError() != 0) {
        CErrLog::Write(logSource_, __LINE__, GetLastError(), L"SetWindowLongW");
        return false;
    }
    previous_ = reinterpret_cast<WNDPROC>(previous);
    window_ = window;
    return applyFrameChange(window) || !checkFramePos_;
}

bool WindowSubclass::remove()
{
    if (!installed())
        return true;
    const HWND window = window_;
    window_ = nullptr;
    if (!IsWindow(window))
        return true;  // gone with its procedure
    SetLastError(0);
    if (SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_)) == 0 && GetLastError() != 0) {
        CErrLog::Write(logSource_, __LINE__, GetLastError(), L"SetWindowLongW");
        return false;
    }
    return applyFrameChange(window) || !checkFramePos_;
}

LRESULT WindowSubclass::callPrevious(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (!previous_)
        return DefWindowProcW(window, message, wParam, lParam);
    return CallWindowProcW(previous_, window, message, wParam, lParam);
}

bool WindowSubclass::applyFrameChange(HWND window) const
{
    if (SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE))
        return true;
    if (checkFramePos_)
        CErrLog::Write(logSource_, __LINE__, GetLastError(), L"SetWindowPos");
    return false;
}
