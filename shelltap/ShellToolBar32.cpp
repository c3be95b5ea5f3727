#include "shelltap/ShellToolBar32.h"

#include "shelltap/DllApp.h"
#include "shelltap/ExceptionGuard.h"
#include "shelltap/WindowCache.h"
#include "shelltap/WindowSubclass.h"

namespace {
WindowSubclass taskBandSubclass(L"ShellToolBar32");
WindowSubclass taskButtonSubclass(L"ShellToolBar32", false);
HWND taskBandCache = nullptr;
HWND taskButtonCache = nullptr;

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

bool isTaskButtonsSubclassed()
{
    return taskButtonSubclass.installed();
}

LRESULT CALLBACK taskBandSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The click reports to deskhub come with the task-bar work; the band's own procedure always runs first.
    return guardedCall(L"ShellToolBar32", LRESULT(0),
                       [&] { return taskBandSubclass.callPrevious(window, message, wParam, lParam); });
}

LRESULT CALLBACK taskButtonSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return guardedCall(L"ShellToolBar32", LRESULT(0),
                       [&] { return taskButtonSubclass.callPrevious(window, message, wParam, lParam); });
}
