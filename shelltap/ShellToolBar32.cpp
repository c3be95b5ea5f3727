#include "shelltap/ShellToolBar32.h"

#include <commctrl.h>

#include "share/CErrLog.h"
#include "share/DeskMessages.h"
#include "share/DeskWindows.h"
#include "share/WindowCache.h"
#include "shelltap/DllApp.h"
#include "shelltap/ExceptionGuard.h"
#include "shelltap/SafeRead.h"
#include "shelltap/TaskClickState.h"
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

const wchar_t* const Source = L"ShellToolBar32";
// Touched on the task-bar thread only, which owns the band, the buttons and the thumbnails.
TaskClickState clicks;
constexpr UINT BandActivateXP = 139;
// The Windows 7 band's activation message. It is a registered message there, compared as the number it has in the
// shell's session; what it carries is read without trusting it.
constexpr UINT BandActivateWin7 = 0xC02B;
constexpr WPARAM ActivatedByClick = 0x10;

bool isWindows7()
{
    return dllApp().getCachedWinOSVer() >= 3;
}

void reportWindow(HWND window)
{
    if (!window || !IsWindow(window))
        return;
    postToSwitchingWndMnr(WM_DESK_RESTORE_WINDOW, RESTORE_FROM_TASK_BAR, reinterpret_cast<LPARAM>(window));
    postToShrinkWindow(WM_DESK_SHOW_TIP, 5, 1);
}

// The window of task button `index`: its data value points to a structure that begins with the window.
HWND windowOfButton(HWND buttons, int index)
{
    TBBUTTONINFOW info{};
    info.cbSize = 32;  // the size the task bar's toolbar answers to on every version
    info.dwMask = TBIF_BYINDEX | TBIF_LPARAM;
    if (SendMessageW(buttons, TB_GETBUTTONINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info)) == -1)
        return nullptr;
    return windowStoredAt(reinterpret_cast<const void*>(info.lParam));
}

// TB_SETBUTTONINFOW that shows a button checked: the task bar activating that button's window.
void onButtonInfoSet(HWND buttons, WPARAM index, LPARAM lParam)
{
    TBBUTTONINFOW info{};
    if (!readWithoutFault(reinterpret_cast<const void*>(lParam), info))
        return;
    if ((info.dwMask & TBIF_BYINDEX) && (info.dwMask & TBIF_STATE) && (info.fsState & TBSTATE_CHECKED))
        reportWindow(clicks.buttonChecked(windowOfButton(buttons, static_cast<int>(index))));
}

void onBandNotify(LPARAM lParam)
{
    NMMOUSE notification{};
    if (!readWithoutFault(reinterpret_cast<const void*>(lParam), notification))
        return;
    if (notification.hdr.code != static_cast<UINT>(NM_CLICK) || !notification.hdr.hwndFrom
        || notification.hdr.hwndFrom != getTaskButtonWindow())
        return;
    reportWindow(clicks.bandClicked(windowStoredAt(reinterpret_cast<const void*>(notification.dwItemData))));
}

void onWindows7Activate(WPARAM wParam, LPARAM lParam)
{
    if (!(wParam & ActivatedByClick) || !lParam)
        return;
    const HWND direct = reinterpret_cast<HWND>(lParam);
    reportWindow(clicks.activated(IsWindow(direct) ? direct : windowStoredAt(reinterpret_cast<const void*>(lParam))));
}

void watchBand(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam)
        onBandNotify(lParam);
    else if (message == BandActivateXP && clicks.state() == TaskClickState::Released)
        reportWindow(clicks.activated(reinterpret_cast<HWND>(wParam)));
    else if (message == BandActivateWin7 && isWindows7() && clicks.state() == TaskClickState::Released)
        onWindows7Activate(wParam, lParam);
}

void watchButtons(HWND buttons, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN)
        clicks.press();
    else if (message == WM_LBUTTONUP)
        clicks.release(isWindows7());
    else if (message == TB_SETBUTTONINFOW && !isWindows7() && lParam)
        onButtonInfoSet(buttons, wParam, lParam);
}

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
        CErrLog::Write(Source, __LINE__, GetLastError(), L"SendMessageTimeoutW");  // stays ours, loaded
    InterlockedExchange(&stopAsked, 0);
}

LRESULT CALLBACK taskBandSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESK_QUIT && InterlockedExchange(&stopAsked, 0)) {
        guardedCall(Source, 0, [] { undoTaskbarWork(); return 0; });
        return 0;
    }
    // The band's own procedure always runs first; only our watching is guarded.
    const LRESULT result = taskBandSubclass.callPrevious(window, message, wParam, lParam);
    if (taskBandSubclass.acting())
        guardedCall(Source, 0, [&] { watchBand(message, wParam, lParam); return 0; });
    return result;
}

LRESULT CALLBACK taskButtonSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = taskButtonSubclass.callPrevious(window, message, wParam, lParam);
    if (taskButtonSubclass.acting())
        guardedCall(Source, 0, [&] { watchButtons(window, message, wParam, lParam); return 0; });
    return result;
}

void trackThumbnailClick(UINT message)
{
    if (message == WM_LBUTTONDOWN)
        clicks.press();
    else if (message == WM_LBUTTONUP)
        clicks.release(true);
}
