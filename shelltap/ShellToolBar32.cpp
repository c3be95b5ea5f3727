#include "shelltap/ShellToolBar32.h"

#include "share/CErrLog.h"
#include "shelltap/DeskMessages.h"
#include "shelltap/DllApp.h"
#include "shelltap/ExceptionGuard.h"
#include "shelltap/WindowCache.h"
#include "shelltap/WindowSubclass.h"
#include "shelltap/shelltap.h"

namespace {
WindowSubclass taskBandSubclass(L"ShellToolBar32");
WindowSubclass taskButtonSubclass(L"ShellToolBar32", false);
HWND taskBandCache = nullptr;
HWND taskButtonCache = nullptr;
// Set while the desktop thread asks the band's thread to undo the task-bar work, so that only that request is taken.
volatile LONG stopAsked = 0;
constexpr UINT StopTimeoutMs = 5000;

// The band and its button window carry the localised name, or the English one on other systems.
HWND findNamedChild(HWND parent, const wchar_t* className)
{
    if (!parent)
        return nullptr;
    const HWND local = FindWindowExW(parent, nullptr, className, L"运行应用程序");
    return local ? local : FindWindowExW(parent, nullptr, className, L"Running applications");
}

}  // namespace

HWND getTaskBand()
{
    return cachedWindow(taskBandCache, [] {
        const HWND tray = FindWindowW(L"Shell_TrayWnd", L"");
        const HWND reBar = tray ? FindWindowExW(tray, nullptr, L"ReBarWindow32", L"") : nullptr;
        return findNamedChild(reBar, L"MSTaskSwWClass");
    });
}

HWND getTaskButtonWindow()
{
    return cachedWindow(taskButtonCache, [] {
        const bool win7 = dllApp().getCachedWinOSVer() >= 3;
        return findNamedChild(getTaskBand(), win7 ? L"MSTaskListWClass" : L"ToolbarWindow32");
    });
}

int subclassTaskBand()
{
    const HWND band = getTaskBand();
    return band && taskBandSubclass.install(band, taskBandSubclassProc) ? 1 : 0;
}

int unsubclassTaskBand()
{
    return taskBandSubclass.remove() ? 1 : 0;
}

int subclassTaskButtons()
{
    const HWND buttons = getTaskButtonWindow();
    return buttons && taskButtonSubclass.install(buttons, taskButtonSubclassProc) ? 1 : 0;
}

int unsubclassTaskButtons()
{
    return taskButtonSubclass.remove() ? 1 : 0;
}

bool isTaskBandSubclassed()
{
    return taskBandSubclass.installed();
}

void askTaskbarThreadToUndo()
{
    const HWND band = taskBandSubclass.window();
    if (!band || !IsWindow(band))
        return;
    InterlockedExchange(&stopAsked, 1);
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(band, WM_DESK_QUIT, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, StopTimeoutMs, &result))
        CErrLog::Write(L"ShellToolBar32", __LINE__, GetLastError(), L"SendMessageTimeoutW");  // stays ours, loaded
    InterlockedExchange(&stopAsked, 0);
}

LRESULT CALLBACK taskBandSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESK_QUIT && InterlockedExchange(&stopAsked, 0)) {
        guardedCall(L"ShellToolBar32", 0, [] { undoTaskbarWork(); return 0; });
        return 0;
    }
    // The click reports to deskhub come with the task-bar work; the band's own procedure always runs.
    return taskBandSubclass.callPrevious(window, message, wParam, lParam);
}

LRESULT CALLBACK taskButtonSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return taskButtonSubclass.callPrevious(window, message, wParam, lParam);
}
