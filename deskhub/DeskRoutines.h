#pragma once
// Process-wide routines of the desktop program shared by its application and windows: cached look-ups of its
// own windows and of the shell's desktop list view, the caption height, the system version, folders, the
// start-at-logon value and the exit error code shown when the program ends.
#include <windows.h>

#include <string>

HWND findShrinkWindow();
HWND findButtonBar();
HWND findSwitchingWndMnr();
// The SysListView32 under the shell's SHELLDLL_DefView; looked up again once the cached one is gone.
HWND findDesktopListView();
int postToDesktopListView(UINT message, WPARAM wParam, LPARAM lParam);
int postToSwitchingWndMnr(UINT message, WPARAM wParam);

int getCaptionHeight(bool enable);
// The program's four-way move cursor; the system's when the resource cannot be loaded (logged).
HCURSOR loadMoveCursor();
int getCachedWinOSVer();
bool isInDesktopFolder(const wchar_t* path);
// True when the folder exists or was made; a file of that name is not a folder.
bool ensureFolder(const wchar_t* path);

// The folder of the running program (share's module folder, which tests can move), without a trailing backslash.
std::wstring programFolder();

// The Run value "deskhub": written (quoted, so a folder with spaces cannot start another program), deleted, or
// with apply false, whether it names this program's updater.
bool autoStartAtLogon(bool enable, bool apply);
std::wstring updaterPath();
bool runValueNamesUpdater(const std::wstring& stored, const std::wstring& updater);

// The exit error code: 0 for none; shown once with share's message box at the end.
unsigned int getExitErrorCode();
void setExitErrorCode(unsigned int code);

#include <exception>

// Logs an exception caught where it could not go on (a window procedure, the message loop, a timer or dialog
// procedure, a thread entry) with its own message, and reports it; the program goes on.
void reportCaughtException(const wchar_t* source, int line, const std::exception& error);
// The same for an exception of no known type.
void reportUnknownException(const wchar_t* source, int line);

// Runs work where no exception may unwind into the caller (the system's frames: window, dialog, timer and hook
// procedures, thread entries): a fault is logged and reported, and fallback returned.
template <typename Result, typename Work>
Result callGuarded(const wchar_t* source, int line, Result fallback, Work&& work)
{
    try {
        return work();
    } catch (const std::exception& error) {
        reportCaughtException(source, line, error);
    } catch (...) {
        reportUnknownException(source, line);
    }
    return fallback;
}

// A window or subclass procedure's handling of one message where no exception may unwind: a fault is logged and
// reported, and the message goes to passOn (the default or previous procedure) instead.
template <typename Handle, typename PassOn>
LRESULT handleGuarded(const wchar_t* source, int line, Handle&& handle, PassOn&& passOn)
{
    LRESULT result = 0;
    const bool handled = callGuarded(source, line, false, [&] {
        result = handle();
        return true;
    });
    return handled ? result : passOn();
}
