/*
 * Finds the windows that desktop messages go to and posts to them. Each post function looks its
 * target up through cachedWindow, with one static handle per target, and hands the result to
 * postIfFound, which turns a missing window into false.
 */
#include "share/DeskWindows.h"

#include "share/CShareInfo.h"
#include "share/DeskMessages.h"
#include "share/WindowCache.h"

namespace {

HWND shrinkWindow = nullptr;
HWND buttonBar = nullptr;
HWND switchingWndMnr = nullptr;
HWND desktopListView = nullptr;

HWND findReceiver(HWND& cache, const wchar_t* className)
{
    return cachedWindow(cache, [className] { return FindWindowW(className, L""); });
}

// True only means the message was queued; PostMessageW does not wait for the receiver to handle
// it.
bool postIfFound(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return window && PostMessageW(window, message, wParam, lParam);
}

}  // namespace

HWND findShrinkWindow() { return findReceiver(shrinkWindow, SHRINK_WINDOW_CLASS); }
HWND findButtonBar() { return findReceiver(buttonBar, BUTTON_BAR_CLASS); }
HWND findSwitchingWndMnr() { return findReceiver(switchingWndMnr, SWITCHING_MANAGER_CLASS); }

HWND findDesktopListView()
{
    return cachedWindow(desktopListView, [] {
        const HWND defView = CShareInfo::GetShellDllDefView();
        // With a null parent FindWindowExW would search the top-level windows instead, hence the
        // test.
        return defView ? FindWindowExW(defView, nullptr, L"SysListView32", nullptr) : nullptr;
    });
}

bool postToShrinkWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    return postIfFound(findShrinkWindow(), message, wParam, lParam);
}

bool postToSwitchingWndMnr(UINT message, WPARAM wParam, LPARAM lParam)
{
    return postIfFound(findSwitchingWndMnr(), message, wParam, lParam);
}

bool postToDesktopListView(UINT message, WPARAM wParam, LPARAM lParam)
{
    return postIfFound(findDesktopListView(), message, wParam, lParam);
}
