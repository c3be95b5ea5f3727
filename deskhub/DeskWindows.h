#pragma once
// The desktop program's own windows and the shell's desktop list view, found by class and cached, and the
// messages posted to them.
#include <windows.h>

HWND findShrinkWindow();
HWND findButtonBar();
HWND findSwitchingWndMnr();
// The SysListView32 under the shell's SHELLDLL_DefView; looked up again once the cached one is gone.
HWND findDesktopListView();
int postToDesktopListView(UINT message, WPARAM wParam, LPARAM lParam);
int postToSwitchingWndMnr(UINT message, WPARAM wParam);
