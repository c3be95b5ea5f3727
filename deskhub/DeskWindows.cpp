/*
 * Finds windows by class name, remembers their handles for the whole process and posts messages to
 * two of them. A remembered handle is tested before it is returned, so callers should ask again
 * rather than keep the result. A missing window gives null from a look-up and 0 from a post, and
 * the next call searches anew.
 */
#include "deskhub/DeskWindows.h"

#include "share/CShareInfo.h"

namespace {

HWND shrinkWindow = nullptr;
HWND buttonBar = nullptr;
HWND switchingWndMnr = nullptr;
HWND desktopListView = nullptr;

HWND findCached(HWND& cache, const wchar_t* className)
{
    // A window that is gone may have passed its handle on to another.
    if (!cache || !IsWindow(cache))
        cache = FindWindowW(className, L"");
    return cache;
}

}  // namespace

HWND findShrinkWindow() { return findCached(shrinkWindow, L"TLX Shrink Window"); }
HWND findButtonBar() { return findCached(buttonBar, L"TLX Button Bar"); }
HWND findSwitchingWndMnr() { return findCached(switchingWndMnr, L"TLX Switching-Wnd Manager"); }

HWND findDesktopListView()
{
    if (desktopListView && IsWindow(desktopListView))
        return desktopListView;
    // Cleared first, so a missing shell view gives null and not the dead handle.
    desktopListView = nullptr;
    if (HWND defView = CShareInfo::GetShellDllDefView())
        desktopListView = FindWindowExW(defView, nullptr, L"SysListView32", nullptr);
    return desktopListView;
}

int postToDesktopListView(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND listView = findDesktopListView();
    if (!listView)
        return 0;
    PostMessageW(listView, message, wParam, lParam);
    return 1;
}

int postToSwitchingWndMnr(UINT message, WPARAM wParam)
{
    HWND window = findSwitchingWndMnr();
    if (!window)
        return 0;
    PostMessageW(window, message, wParam, 0);
    return 1;
}
