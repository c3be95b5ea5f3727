#pragma once
// The windows the desktop messages go to, looked up the same way by deskhub and by the shell hook library: the
// desktop program's receivers, found by class with an empty window name, and the shell's desktop list view. Each is
// cached per process and found again once the handle no longer names a window: deskhub may have been restarted
// while the shell kept the library.
#include <windows.h>

HWND findShrinkWindow();
HWND findButtonBar();
HWND findSwitchingWndMnr();
// The SysListView32 under the shell's SHELLDLL_DefView.
HWND findDesktopListView();

// Each true when posted; false when the window does not exist or the post failed.
bool postToShrinkWindow(UINT message, WPARAM wParam, LPARAM lParam);
bool postToSwitchingWndMnr(UINT message, WPARAM wParam, LPARAM lParam);
bool postToDesktopListView(UINT message, WPARAM wParam, LPARAM lParam);
