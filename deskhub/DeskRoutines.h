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
int getCachedWinOSVer();
bool isInDesktopFolder(const wchar_t* path);
// True when the folder exists or was made; a file of that name is not a folder.
bool ensureFolder(const wchar_t* path);

// The folder of the running program, without a trailing backslash.
const std::wstring& programFolder();
// Tests run the program's routines as if it lay in another folder; empty restores the real one.
void setProgramFolderForTest(const std::wstring& folder);

// The Run value "deskhub": written (quoted, so a folder with spaces cannot start another program), deleted, or
// with apply false, whether it names this program's updater.
bool autoStartAtLogon(bool enable, bool apply);
std::wstring updaterPath();
bool runValueNamesUpdater(const std::wstring& stored, const std::wstring& updater);

// The exit error code: 0 for none; shown once with share's message box at the end.
unsigned int getExitErrorCode();
void setExitErrorCode(unsigned int code);

// "File msg: <source> line: <line> - <call> failed, error <code>" into share's log.
void logFailedCall(const wchar_t* source, int line, const wchar_t* call, DWORD error);
void logText(const wchar_t* source, int line, const std::wstring& text);

// A crash report of a caught exception (code 1234, no exception record); the program goes on.
int generateCrashReport();
// Logs an exception caught where it could not go on (a window procedure, the message loop) and reports it.
void reportCaughtException(const wchar_t* source, int line, const char* what);
