/*
 * Installs the hooks that carry this library into the shell, and runs the start-up and tear-down
 * there. A start request seen by the desktop thread's hook claims the start, subclasses the
 * desktop windows and posts the same request to the task-bar thread, whose hook subclasses the
 * band and buttons and signals the wait event. The two threads share the start-up code and the
 * claims through dllApp(), so the desktop part must come first. A failing step leaves its code
 * there, and each thread undoes the windows it owns.
 */
#include "shelltap/shelltap.h"

#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/DeskMessages.h"
#include "share/DeskWindows.h"
#include "shelltap/CDskWstMnr.h"
#include "shelltap/DeskhubWatch.h"
#include "shelltap/DllApp.h"
#include "shelltap/ExceptionGuard.h"
#include "shelltap/HotKeys.h"
#include "shelltap/ShellDefView.h"
#include "shelltap/ShellListView32.h"
#include "shelltap/ShellToolBar32.h"

namespace {
const wchar_t* const Source = L"shelltap";

DWORD threadOf(HWND window)
{
    return window ? GetWindowThreadProcessId(window, nullptr) : 0;
}

HHOOK installHook(HookSlot slot, int type, HOOKPROC procedure, DWORD thread, const wchar_t* callName)
{
    const HHOOK hook = SetWindowsHookExW(type, procedure, dllApp().module(), thread);
    if (!hook)
        CErrLog::Write(Source, __LINE__, GetLastError(), callName);
    // Runs after a failure too, with null for the slot; InstallAltTabWinHook() takes an empty slot
    // as a hook still to be installed.
    dllApp().setHook(slot, hook);
    return hook;
}

bool installAltTabHook()
{
    const HWND altTab = CShareInfo::GetAltTabWinLatterWinXP();
    if (!altTab)
        return false;
    return installHook(AltTabHookSlot, WH_CALLWNDPROCRET, altTabCallWndRetHook, threadOf(altTab),
                       L"SetWindowsHookExWH_CALLWNDPROCRET") != nullptr;
}

// Gives 1 once the desktop, task-bar and keyboard hooks are in place. A failure part-way leaves
// the earlier hooks in their slots, for the next call or UninstallShellLatch() to take off.
int installShellLatch()
{
    const HWND listView = findDesktopListView();
    if (!listView)
        return 0;
    // A second call must not leave the first call's hooks running unowned.
    dllApp().unhookAll();
    // Bound to the list view's thread, so the procedure runs on the thread that owns the desktop
    // windows, where the subclassing has to be done.
    if (!installHook(DesktopHookSlot, WH_GETMESSAGE, desktopGetMessageHook, threadOf(listView),
                     L"SetWindowsHookExWH_GETMESSAGE"))
        return 0;
    const HWND taskButtons = getTaskButtonWindow();
    if (!taskButtons)
        return 0;
    if (!installHook(TaskbarHookSlot, WH_GETMESSAGE, taskbarGetMessageHook, threadOf(taskButtons),
                     L"SetWindowsHookExWH_GETMESSAGE"))
        return 0;
    if (dllApp().getCachedWinOSVer() > 1)
        installAltTabHook();  // optional here; retried by InstallAltTabWinHook
    // Thread 0, as a low-level keyboard hook is not tied to one thread. Its procedure is called on
    // the thread that installed it, which must keep taking messages for that.
    return installHook(KeyboardHookSlot, WH_KEYBOARD_LL, keyboardLowLevelHook, 0,
                       L"SetWindowsHookExWH_KEYBOARD_LL") ? 1 : 0;
}

// The desktop thread's part of the in-shell work, undone on that thread; each step is harmless when not done.
void undoDesktopWork()
{
    unsubclassDesktopListView();
    unsubclassDefView();
}

void reportStartupFailure(int code)
{
    postToShrinkWindow(WM_DESK_QUIT, 1, code);
}

// The desktop thread and the task-bar thread each tear down what they own; the one that claimed the tear-down
// asks the other through its windows, never undoing windows of another thread itself.
void askDesktopThreadToStop()
{
    // Posted, not sent, so the task-bar thread does not wait here while the desktop thread tears
    // down.
    const HWND listView = findDesktopListView();
    if (listView && isDesktopListViewSubclassed())
        PostMessageW(listView, WM_DESK_QUIT, 0, 0);
}
// Gathers the state of the modifier keys at the moment of a key's release and leaves the choice to
// decideHotKey(). A request for neither of the two receivers below sends nothing.
void handleHotKey(const KBDLLHOOKSTRUCT& event)
{
    KeyRelease key;
    key.virtualKey = event.vkCode;
    key.altFlag = (event.flags & LLKHF_ALTDOWN) != 0;
    // The high bit tells whether the key is down now; the low bit, about earlier presses, is
    // masked out.
    const auto down = [](int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; };
    key.ctrlDown = down(VK_CONTROL);
    key.altDown = down(VK_MENU);
    key.shiftDown = down(VK_SHIFT);
    key.windowsKeyDown = down(VK_LWIN) || down(VK_RWIN);
    // The window search runs for Tab alone, so other keys do not pay for it.
    key.altTabWindowExists = event.vkCode == VK_TAB && FindWindowW(L"#32771", nullptr) != nullptr;
    const HotKeyRequest request = decideHotKey(key);
    if (request.receiver == HotKeyRequest::SwitchingManager)
        postToSwitchingWndMnr(WM_DESK_RESTORE_WINDOW, request.wParam, request.lParam);
    else if (request.receiver == HotKeyRequest::ShrinkWindow)
        postToShrinkWindow(request.message, request.wParam, request.lParam);
}

bool isThumbnail(HWND window)
{
    // Room for the 20 characters compared below. A longer class name is cut to 31 characters and
    // so still differs.
    wchar_t className[32] = {};
    return window && dllApp().getCachedWinOSVer() >= 3 && GetClassNameW(window, className, 32)
        && wcscmp(className, L"TaskListThumbnailWnd") == 0;
}

void reportLeftButtonUp(HWND listView)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(listView, &cursor);
    // Packed as in mouse messages, x in the low word and y in the high one. The masks keep a
    // negative x from spilling into y: (-1, 2) gives 0x0002FFFF.
    const LPARAM position = static_cast<LPARAM>(((cursor.y & 0xFFFF) << 16) | (cursor.x & 0xFFFF));
    PostMessageW(listView, WM_DESK_DESKTOP_LBUTTONUP, 0, position);
}

// True once the task-bar thread has been asked for its part; false with the start-up code set otherwise.
bool startDesktopWork(DllApp& app)
{
    // Pinned first: once a window calls a procedure of this library, unloading it would leave that
    // window calling code that is gone.
    if (!app.pinModule() || !subclassDefView() || !subclassDesktopListView())
        return false;
    // The task-bar part must be reachable, or deskhub would wait for an answer that never comes.
    const HWND taskButtons = getTaskButtonWindow();
    if (!taskButtons)
        return false;
    app.setStartupCode(0);  // before the task-bar thread can look at it
    // A thread message has no window procedure to go to; taskbarGetMessageHook() acts on it when
    // the task-bar thread takes it from its queue.
    if (PostThreadMessageW(threadOf(taskButtons), WM_DESK_HOOK_INIT, HOOK_INIT_START, 0)) {
        postToDesktopListView(WM_DESK_ARRANGE_ICONS, 0xFFFF, 1);
        // The deskhub that asked for this start-up has its strip already.
        deskhubWatch().start(FindWindowW(SHRINK_WINDOW_CLASS, L""), findDesktopListView());
        return true;
    }
    // Takes back the 0 set above, so that startOnDesktopThread() reports a failure.
    app.setStartupCode(DESK_ERR_STARTUP_STEP);
    return false;
}
}  // namespace

extern "C" int __stdcall InstallShellLatch()
{
    return guardedCall(Source, 0, installShellLatch);
}

extern "C" int __stdcall InstallAltTabWinHook()
{
    return guardedCall(Source, 0, [] {
        // Version 1 counts as done, since installShellLatch() tries this hook for higher versions
        // only.
        if (dllApp().getCachedWinOSVer() == 1 || dllApp().hook(AltTabHookSlot))
            return 1;
        return installAltTabHook() ? 1 : 0;
    });
}

extern "C" int __stdcall UninstallShellLatch()
{
    guardedCall(Source, 0, [] { dllApp().unhookAll(); return 0; });
    return 1;
}

// On success the wait event stays unsignalled here, as the task-bar hook signals it once its own
// part has run. A failure signals it at once, so the waiting side is answered either way.
void startOnDesktopThread()
{
    DllApp& app = dllApp();
    app.openWaitEvent();
    app.markStartedHere();
    // Failure is assumed from the start, so a step that returns false without setting a code is
    // still reported as one.
    app.setStartupCode(DESK_ERR_STARTUP_STEP);
    // An exception ends the start-up as a failing step does: answered, undone and released.
    const auto failed = [&app](const std::exception*) {
        app.setStartupCode(DESK_ERR_EXCEPTION);
        logGuardedException(Source);
    };
    if (runCatchingAll(false, [&app] { return startDesktopWork(app); }, failed))
        return;
    const int code = app.startupCode();
    app.signalWaitEvent();
    // Whoever claims the stop does the undoing, so the work is not undone a second time when the
    // claim was already taken.
    if (app.claimStop())
        guardedCall(Source, 0, [] { undoDesktopWork(); return 0; });
    // Comes after the undo, so a new start-up cannot be claimed while the old one is still being
    // taken down.
    app.releaseStart();
    reportStartupFailure(code);
}

bool startOnTaskbarThread()
{
    DllApp& app = dllApp();
    if (!app.startedInThisProcess() || app.startupCode() != 0) {
        CErrLog::Write(Source, __LINE__, 0, L"task-bar start-up without a desktop start-up ignored");
        return false;
    }
    if (isTaskBandSubclassed())
        return true;  // a repeated start-up message must not subclass twice
    app.setStartupCode(DESK_ERR_STARTUP_STEP);
    if (subclassTaskBand() && subclassTaskButtons()) {
        app.setStartupCode(0);
        return true;
    }
    // Kept aside and set again after the tear-down, so the failing step's code stands whatever the
    // steps between do.
    const int code = app.startupCode();
    undoTaskbarWork();
    askDesktopThreadToStop();
    app.setStartupCode(code);
    reportStartupFailure(code);
    // True after a failure as well: the event must still be signalled, and the code tells the
    // outcome.
    return true;
}

void undoTaskbarWork()
{
    unsubclassTaskButtons();
    unsubclassTaskBand();
}

void stopInShell()
{
    DllApp& app = dllApp();
    if (!app.claimStop())
        return;
    deskhubWatch().stop();
    // The task-bar thread is asked first, with a bounded wait, and then this thread undoes its own
    // part.
    guardedCall(L"DllApp", 0, [] {
        askTaskbarThreadToUndo();
        undoDesktopWork();
        return 0;
    });
    // Outside the guarded call, so an exception in the undo does not block later start-ups.
    app.releaseStart();
}

void stopAfterDeskhubEnded()
{
    if (!deskhubWatch().ended())
        return;
    CErrLog::Write(Source, __LINE__, 0, L"deskhub ended without its quit: the shell gets its items and windows back");
    // Has a guard of its own, so that a failure in moving things back does not keep stopInShell()
    // from running.
    guardedCall(Source, 0, [] {
        workstations().slider().bringWindowsOnScreen();
        workstations().BringItemsOnScreen();
        return 0;
    });
    stopInShell();
}

LRESULT CALLBACK desktopGetMessageHook(int code, WPARAM wParam, LPARAM lParam)
{
    const bool swallow = guardedCall(Source, false, [&] {
        const MSG* message = reinterpret_cast<const MSG*>(lParam);
        if (code < 0 || !message)
            return false;
        if (message->message == WM_LBUTTONUP && message->hwnd && message->hwnd == findDesktopListView())
            reportLeftButtonUp(message->hwnd);
        // A message peeked at with PM_NOREMOVE stays queued and comes by again, so the request is
        // acted on when it is removed.
        if (message->message != WM_DESK_HOOK_INIT || wParam == PM_NOREMOVE)
            return false;
        if (message->wParam != HOOK_INIT_START)
            return true;
        // A new deskhub may ask before the end of the last one has been dealt with.
        stopAfterDeskhubEnded();
        // A repeated request while a start-up stands claims nothing and is just swallowed.
        if (dllApp().claimStart())
            startOnDesktopThread();
        return true;
    });
    // Swallowing keeps the message from the next hooks in the chain; the thread's own loop still
    // receives it.
    return swallow ? 0 : CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK taskbarGetMessageHook(int code, WPARAM wParam, LPARAM lParam)
{
    const bool swallow = guardedCall(Source, false, [&] {
        const MSG* message = reinterpret_cast<const MSG*>(lParam);
        if (code < 0 || !message || wParam == PM_NOREMOVE)
            return false;
        // Thumbnail windows are not subclassed, so their clicks are picked up here, from the
        // queue.
        if ((message->message == WM_LBUTTONDOWN || message->message == WM_LBUTTONUP) && isThumbnail(message->hwnd))
            trackThumbnailClick(message->message);
        if (message->message != WM_DESK_HOOK_INIT)
            return false;
        if (message->wParam == HOOK_INIT_START && startOnTaskbarThread())
            dllApp().signalWaitEvent();
        return true;
    });
    return swallow ? 0 : CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK altTabCallWndRetHook(int code, WPARAM wParam, LPARAM lParam)
{
    guardedCall(Source, 0, [&] {
        const CWPRETSTRUCT* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        // Called once the window has handled the message: as it loses activation, the window then
        // in the foreground is reported.
        if (code >= 0 && call && call->message == WM_ACTIVATE && LOWORD(call->wParam) == WA_INACTIVE) {
            const HWND foreground = GetForegroundWindow();
            if (foreground && IsWindow(foreground))
                postToSwitchingWndMnr(WM_DESK_RESTORE_WINDOW, RESTORE_FROM_ALT_TAB,
                                      reinterpret_cast<LPARAM>(foreground));
        }
        return 0;
    });
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK keyboardLowLevelHook(int code, WPARAM wParam, LPARAM lParam)
{
    // Keys are only watched, never swallowed, and never logged.
    if (code == HC_ACTION && (wParam == WM_KEYUP || wParam == WM_SYSKEYUP) && lParam)
        guardedCall(Source, 0, [&] { handleHotKey(*reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam)); return 0; });
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
