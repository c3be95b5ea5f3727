#include "shelltap/ShellListView32.h"

#include <commctrl.h>

#include "share/CCfgFile.h"
#include "share/CErrLog.h"
#include "share/DeskMessages.h"
#include "share/DeskWindows.h"
#include "shelltap/CDskWstMnr.h"
#include "shelltap/DeskMessageCheck.h"
#include "shelltap/DeskhubWatch.h"
#include "shelltap/DllApp.h"
#include "shelltap/DragGesture.h"
#include "shelltap/ExceptionGuard.h"
#include "shelltap/ShellDefView.h"
#include "shelltap/WindowSubclass.h"
#include "shelltap/shelltap.h"

#ifndef LVS_EX_AUTOAUTOARRANGE
#define LVS_EX_AUTOAUTOARRANGE 0x01000000
#endif

namespace {
WindowSubclass listViewSubclass(L"ShellListView32");
constexpr POINT NoDragStart{-1, -1};
// The flags of a change of the window's size alone: no move, no z-order, no activation, client not moved.
constexpr UINT SizeChangeOnly = 0x1016;
POINT dragStart = NoDragStart;

bool isVistaOrLater()
{
    return dllApp().getCachedWinOSVer() >= 2;
}

void applyStyle(HWND listView, LONG_PTR style)
{
    SetWindowLongPtrW(listView, GWL_STYLE, style);
    SetWindowPos(listView, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

const wchar_t* const Source = L"ShellListView32";

void repaint(HWND listView)
{
    InvalidateRect(listView, nullptr, FALSE);
    UpdateWindow(listView);
}

void switchDone()
{
    postToShrinkWindow(WM_DESK_SWITCH_DONE, 0, 0);
}

bool anyItemSelected(HWND listView)
{
    return SendMessageW(listView, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED) != -1;
}

void checkDragGesture(HWND listView, LPARAM lParam)
{
    const POINT end{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    CDskWstMnr& manager = workstations();
    const DragGestureResult result = decideDragGesture(dragStart, end, anyItemSelected(listView), manager.current(),
                                                       manager.count());
    if (result.target >= 0)
        postToShrinkWindow(WM_DESK_SWITCH_WORKSTATION, 0, result.target);
    if (!result.keepStart)
        dragStart = NoDragStart;
}

// The list view's own messages that the workstations change.
std::optional<LRESULT> handleShellMessage(HWND listView, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTINGCHANGE:
        if (wParam != SPI_SETWORKAREA)
            return std::nullopt;
        PostMessageW(listView, WM_DESK_ARRANGE_ICONS, WPARAM(-1), 0);
        return 0;
    case WM_WINDOWPOSCHANGED:
        // A change of size only: the items are placed again for the new size.
        if (lParam && reinterpret_cast<const WINDOWPOS*>(lParam)->flags == SizeChangeOnly)
            PostMessageW(listView, WM_DESK_ARRANGE_ICONS, WPARAM(-1), 0);
        return std::nullopt;
    case WM_ERASEBKGND:
        return 0;  // the wallpaper comes from the view's custom drawing
    case WM_NOTIFY:
        // Vista puts a drag done while auto-arrange is on back here, Windows 7 at the view's hot-tracking.
        if (lParam && dllApp().getCachedWinOSVer() == 2)
            workstations().RestoreDraggedPositions();
        return std::nullopt;
    case LVM_SETITEMPOSITION:
    case LVM_SETITEMPOSITION32: {
        // Windows XP arranges by itself while auto-arrange is on: only our own placing may move items then.
        const CDskWstMnr& manager = workstations();
        if (dllApp().getCachedWinOSVer() == 1 && manager.autoArrange() && !manager.positioning())
            return 0;
        return std::nullopt;
    }
    case WM_LBUTTONDOWN:
        if (wParam == MK_LBUTTON)
            dragStart = POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

LRESULT handleWorkstationMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDskWstMnr& manager = workstations();
    const int index = static_cast<int>(static_cast<LPARAM>(wParam));
    switch (message) {
    case WM_DESK_MOVE_ICONS:
        manager.MoveSelectedIcons(index);
        if (lParam)
            repaint(window);
        return 0;
    case WM_DESK_ARRANGE_ICONS:
        manager.ArrangeIcons(wParam, lParam);
        return 0;
    case WM_DESK_ADD_WORKSTATION:
        manager.AddWorkstationOrQuit(index);
        return 0;
    case WM_DESK_DELETE_WORKSTATION:
        if (manager.DeleteWorkstationOrQuit(index, static_cast<int>(lParam)))
            switchDone();
        return 0;
    case WM_DESK_QUERY_WORKSTATION_EMPTY:
        return manager.IsCurrentWorkstationEmpty();
    case WM_DESK_SWITCH_WORKSTATION:
        // A switch to where the desktop already is does nothing, but the strip waits for the answer all the same.
        manager.SwitchWorkstationAnimated(HIWORD(wParam) != 0, static_cast<int>(lParam));
        switchDone();
        return 0;
    case WM_DESK_SET_SCROLL_EFFECT:
        manager.SetScrollEffect(static_cast<int>(static_cast<LPARAM>(wParam)), static_cast<int>(lParam));
        return 0;
    case WM_DESK_SET_CARRIED_WINDOW:
        manager.slider().setCarriedWindow(reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_DESK_DESKTOP_LBUTTONUP:
        checkDragGesture(window, lParam);
        return 0;
    case WM_DESK_RELOAD_WALLPAPER: {
        const int reloaded = index == -1 ? manager.current() : index;
        if (manager.ReloadWallpaper(reloaded) && reloaded == manager.current())
            repaint(window);
        return 0;
    }
    case WM_DESK_SHOW_ALL:
        manager.ShowAllIcons(lParam);
        return 0;
    default:
        return 0;
    }
}

// The values the list view answers itself; the others of the range go on to the shell's procedure.
bool isListViewMessage(UINT message)
{
    return (message >= WM_DESK_MOVE_ICONS && message <= WM_DESK_SHOW_ALL && message != WM_DESK_HOOK_INIT)
        || message == 3039 || message == 3043
        || message == WM_DESK_SET_CARRIED_WINDOW || message == WM_DESK_SET_SCROLL_EFFECT
        || message == WM_DESK_DESKTOP_LBUTTONUP;
}
}  // namespace

int subclassDesktopListView()
{
    const HWND listView = findDesktopListView();
    if (!listView) {
        dllApp().setStartupCode(DESK_ERR_NO_LIST_VIEW);
        return 0;
    }
    if (!listViewSubclass.install(listView, listViewSubclassProc))
        return 0;
    setFreePlacementStyle(listView);
    if (workstations().Initialize())
        return 1;
    dllApp().setStartupCode(workstations().failureCode());
    return 0;
}

int unsubclassDesktopListView()
{
    workstations().ReleaseWorkstations();
    const HWND listView = listViewSubclass.window();
    const bool removed = listViewSubclass.remove();
    // The items come back into view whatever the removal gave: a procedure left in a chain passes everything on.
    if (listView && IsWindow(listView))
        setArrangedStyle(listView);
    return removed ? 1 : 0;
}

bool isDesktopListViewSubclassed()
{
    return listViewSubclass.installed();
}

void setFreePlacementStyle(HWND listView)
{
    const LONG_PTR style = GetWindowLongPtrW(listView, GWL_STYLE);
    if (style & LVS_AUTOARRANGE)
        applyStyle(listView, style & ~static_cast<LONG_PTR>(LVS_AUTOARRANGE));
    DWORD extended = static_cast<DWORD>(SendMessageW(listView, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    if (isVistaOrLater())
        extended &= ~static_cast<DWORD>(LVS_EX_AUTOAUTOARRANGE);
    extended &= ~static_cast<DWORD>(LVS_EX_SNAPTOGRID);
    SendMessageW(listView, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, extended);
}

void setArrangedStyle(HWND listView)
{
    const LONG_PTR style = GetWindowLongPtrW(listView, GWL_STYLE);
    if (!(style & LVS_AUTOARRANGE))
        applyStyle(listView, style | LVS_AUTOARRANGE);
    if (!isVistaOrLater())
        return;
    // Vista and 7 arrange by the extended style; the plain one, set for a moment, has made the list view arrange.
    applyStyle(listView, GetWindowLongPtrW(listView, GWL_STYLE) & ~static_cast<LONG_PTR>(LVS_AUTOARRANGE));
    const DWORD extended = static_cast<DWORD>(SendMessageW(listView, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    if (!(extended & LVS_EX_AUTOAUTOARRANGE))
        SendMessageW(listView, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, extended | LVS_EX_AUTOAUTOARRANGE);
}

std::optional<LRESULT> handleListViewMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == DeskhubWatch::endedMessage()) {
        stopAfterDeskhubEnded();
        return 0;
    }
    if (!isListViewMessage(message))
        return handleShellMessage(window, message, wParam, lParam);
    // Let in by the shell's calls of a listing: handled once the work that listed is done. Only the emptiness
    // query, which changes nothing and whose sender waits for the answer, is answered at once.
    if (workstations().listing() && message != WM_DESK_QUERY_WORKSTATION_EMPTY) {
        PostMessageW(window, message, wParam, lParam);
        return 0;
    }
    if (message == WM_DESK_QUIT) {
        stopInShell();
        return 0;
    }
    // Checked against the workstations the shell side holds: deskhub has already written its new count when a
    // deletion arrives.
    if (!DeskMessageCheck::isListViewRequestValid(message, wParam, lParam, workstations().count())) {
        CErrLog::Write(Source, __LINE__, message, L"request out of range ignored");
        if (message == WM_DESK_SWITCH_WORKSTATION)
            switchDone();
        return 0;
    }
    return handleWorkstationMessage(window, message, wParam, lParam);
}

CDskWstMnr& workstations()
{
    static CDskWstMnr manager([] {
        CDskWstMnr::Seams seams;
        seams.listView = findDesktopListView;
        seams.osVersion = [] { return dllApp().getCachedWinOSVer(); };
        seams.arrangedStyle = setArrangedStyle;
        seams.freePlacementStyle = setFreePlacementStyle;
        seams.quit = [](int code) { postToShrinkWindow(WM_DESK_QUIT, 1, code); };
        return seams;
    }());
    return manager;
}

LRESULT CALLBACK listViewSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return listViewSubclass.handle(window, message, wParam, lParam, [&] {
        return guardedCall(Source, std::optional<LRESULT>(),
                           [&] { return handleListViewMessage(window, message, wParam, lParam); });
    });
}
