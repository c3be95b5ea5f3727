#include "shelltap/WindowSubclass.h"

#include "share/CErrLog.h"

WindowSubclass::WindowSubclass(const wchar_t* logSource, bool checkFramePos)
    : logSource_(logSource), checkFramePos_(checkFramePos)
{
}

bool WindowSubclass::install(HWND window, WNDPROC procedure)
{
    if (installed()) {
        acting_ = true;  // still in a chain from an earlier start, and in use again
        return true;
    }
    if (!window)
        return false;
    SetLastError(0);
    const LONG_PTR previous = SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    if (previous == 0 && GetLastError() != 0) {
        CErrLog::Write(logSource_, __LINE__, GetLastError(), L"SetWindowLongW");
        return false;
    }
    previous_ = reinterpret_cast<WNDPROC>(previous);
    procedure_ = procedure;
    window_ = window;
    acting_ = true;
    return applyFrameChange(window) || !checkFramePos_;
}

bool WindowSubclass::remove()
{
    acting_ = false;
    if (!installed())
        return true;
    const HWND window = window_;
    if (!IsWindow(window)) {
        window_ = nullptr;
        return true;  // gone with its procedure
    }
    // Someone subclassed after us: putting our previous procedure back would cut them out, and their saved
    // procedure points at us. We stay in their chain (the library keeps itself loaded for that).
    if (GetWindowLongPtrW(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(procedure_)) {
        CErrLog::Write(logSource_, __LINE__, 0, L"subclassed again by another module; ours stays in its chain");
        return false;
    }
    SetLastError(0);
    if (SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_)) == 0 && GetLastError() != 0) {
        CErrLog::Write(logSource_, __LINE__, GetLastError(), L"SetWindowLongW");
        return false;
    }
    window_ = nullptr;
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
