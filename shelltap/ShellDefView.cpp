/*
 * Subclasses the desktop's view window and acts on two messages. A position change is checked for
 * a move away from Progman; a notification leads to the wallpaper, the dragged positions, the tip
 * or the wait event. Each handler returns either a reply or PassOn, which defViewSubclassProc
 * turns into an empty answer so that the message goes on. Notification data is copied with
 * readWithoutFault before it is used, because its address may be bad.
 */
#include "shelltap/ShellDefView.h"

#include <commctrl.h>

#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/DeskMessages.h"
#include "share/DeskWindows.h"
#include "shelltap/CDskWstMnr.h"
#include "shelltap/DllApp.h"
#include "shelltap/ExceptionGuard.h"
#include "shelltap/SafeRead.h"
#include "shelltap/ShellListView32.h"
#include "shelltap/WindowSubclass.h"

namespace {
const wchar_t* const Source = L"ShellDefView";
WindowSubclass defViewSubclass(Source);
// Must differ from every real reply given here; the only one is CDRF_DODEFAULT, which is 0.
constexpr LRESULT PassOn = -1;

// A slide-show theme moves the view away from Progman again and again; after this many moves deskhub is warned once.
constexpr int ReparentLimit = 6;
constexpr int ReparentWarned = -1;
int reparentCount = 0;

bool isDesktopListView(HWND window)
{
    return window && window == findDesktopListView();
}

int selectedItemAfter(HWND listView, int index)
{
    // An index of -1 starts the search at the first item, and -1 comes back when no selected item
    // follows.
    return static_cast<int>(SendMessageW(listView, LVM_GETNEXTITEM, static_cast<WPARAM>(index), LVNI_SELECTED));
}

void onReparent(HWND view)
{
    // Once the warning is posted the count stays at -1 for good, so a return to Progman does not
    // arm it again.
    if (reparentCount == ReparentWarned)
        return;
    if (GetParent(view) == CShareInfo::GetProgmanWnd()) {
        reparentCount = 0;
        return;
    }
    // Counts position changes that find the view under another parent. The seventh in a row takes
    // the count to 7, above the limit of 6, and warns on Windows 7; one found under Progman starts
    // again from 0.
    if (++reparentCount > ReparentLimit && dllApp().getCachedWinOSVer() == 3) {
        postToShrinkWindow(WM_DESK_SLIDESHOW_WARNING, 0, 0);
        reparentCount = ReparentWarned;
    }
}

// The current workstation's wallpaper behind the items; the list view draws its items over it.
LRESULT paintWallpaper(const NMHDR& header, LPARAM lParam)
{
    NMCUSTOMDRAW draw{};
    if (!readWithoutFault(reinterpret_cast<const void*>(lParam), draw))
        return PassOn;
    // The wallpaper has to be down before any item is drawn, so the later drawing stages are left
    // to the shell.
    if (draw.dwDrawStage != CDDS_PREPAINT)
        return PassOn;
    if (IsRectEmpty(&draw.rc))
        return CDRF_DODEFAULT;
    RECT window{};
    if (!GetWindowRect(header.hwndFrom, &window))
        return CDRF_DODEFAULT;
    int offset = 0;
    // The offset is the x in the strip where the copy starts. Without a strip nothing is copied,
    // and the reply stays the default.
    if (const HDC strip = workstations().GetWallpaperStrip(offset)) {
        BitBlt(draw.hdc, window.left, window.top, window.right - window.left, window.bottom - window.top, strip,
               offset, 0, SRCCOPY);
    }
    return CDRF_DODEFAULT;
}

void showTransferTipWhenSelected(HWND listView)
{
    if (selectedItemAfter(listView, -1) != -1)
        postToShrinkWindow(WM_DESK_SHOW_TIP, 4, 1);
}

// After a right-click on an item the wait event tells whether that item can move between workstations.
void onDesktopRightClick(HWND listView, LPARAM lParam)
{
    showTransferTipWhenSelected(listView);
    NMITEMACTIVATE click{};
    if (!readWithoutFault(reinterpret_cast<const void*>(lParam), click) || click.iItem == -1)
        return;
    // Cleared first, so that an answer left by an earlier click is not taken for this one: the
    // event ends up set for a file item and clear for a virtual one. A click beside the items has
    // returned above and leaves it as it was.
    dllApp().resetWaitEvent();
    if (workstations().IsFileListItem(click.iItem))
        dllApp().signalWaitEvent();
}

LRESULT handleDefViewNotify(LPARAM lParam)
{
    NMHDR header{};
    if (!readWithoutFault(reinterpret_cast<const void*>(lParam), header))
        return PassOn;
    const bool fromDesktop = isDesktopListView(header.hwndFrom);
    switch (header.code) {
    case LVN_HOTTRACK:
        // Runs for hot-tracking from any list view under the view, and costs little when no drag
        // is remembered.
        if (dllApp().getCachedWinOSVer() == 3)
            workstations().RestoreDraggedPositions();
        return PassOn;
    case LVN_BEGINDRAG:
        // Left out on Windows XP, where the list view's own procedure refuses foreign moves while
        // auto-arrange is on.
        if (fromDesktop && dllApp().getCachedWinOSVer() != 1)
            workstations().RememberDraggedPositions(header.hwndFrom);
        return PassOn;
    case NM_CUSTOMDRAW:
        // Only the desktop's list view gets the wallpaper: the view has other children that draw themselves.
        return fromDesktop ? guardedCall(Source, LRESULT(CDRF_DODEFAULT), [&] { return paintWallpaper(header, lParam); })
                           : PassOn;
    case NM_RCLICK:
        if (fromDesktop)
            onDesktopRightClick(header.hwndFrom, lParam);
        return PassOn;
    case NM_CLICK:
        if (fromDesktop)
            showTransferTipWhenSelected(header.hwndFrom);
        return PassOn;
    default:
        return PassOn;
    }
}

LRESULT handleDefViewMessage(HWND window, UINT message, LPARAM lParam)
{
    if (message == WM_WINDOWPOSCHANGING)
        onReparent(window);
    else if (message == WM_NOTIFY && lParam)
        return handleDefViewNotify(lParam);
    return PassOn;
}
}  // namespace

int subclassDefView()
{
    return defViewSubclass.install(CShareInfo::GetShellDllDefView(), defViewSubclassProc) ? 1 : 0;
}

int unsubclassDefView()
{
    // Closed whether or not the removal below succeeds.
    dllApp().closeWaitEvent();
    return defViewSubclass.remove() ? 1 : 0;
}

bool isDefViewSubclassed()
{
    return defViewSubclass.installed();
}

LRESULT CALLBACK defViewSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return defViewSubclass.handle(window, message, wParam, lParam, [&] {
        // An exception in a handler counts as PassOn, so the shell still gets the message.
        // Painting has its own guard inside, which answers CDRF_DODEFAULT instead.
        const LRESULT answer = guardedCall(Source, PassOn, [&] { return handleDefViewMessage(window, message, lParam); });
        return answer == PassOn ? std::nullopt : std::optional<LRESULT>(answer);
    });
}
