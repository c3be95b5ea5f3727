/*
 * Runs a hidden window on its own thread that moves other programs' windows back when they lie
 * outside the work area. A restore request is filtered, given a slot and then driven by messages
 * the window posts to itself: examine, then pull a shown or a minimized window, retrying where
 * needed. Other threads reach it through the published handle, the creation event and posted
 * messages. The owner constructs the object, waits for the window, and must have the thread ended
 * before destroying the object, because the thread works on it.
 */
#include "deskhub/SwitchingWndMnr.h"

#include <process.h>

#include <exception>

#include "deskhub/DeskExceptionGuard.h"
#include "deskhub/SentMessageWait.h"
#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/DeskMessages.h"

namespace {

const wchar_t* const Source = L".\\SwitchingWndMnr";
const int AcceleratorTable = 109;

// The number is assigned at run time, so WindowProc compares it with an `if` and cannot use it as
// a case label.
const UINT ShellHookMessage = RegisterWindowMessageW(L"SHELLHOOK");

int minimizedHeight()
{
    static int cached = -1;
    if (cached < 0)
        cached = GetSystemMetrics(SM_CYMINIMIZED);
    return cached;
}

// The narrowest client area of an ordinary window: a minimum width of 136 with frames of 4 gives
// 128. It is read once and then kept.
int smallestClientWidth()
{
    static int cached = -1;
    if (cached < 0)
        cached = GetSystemMetrics(SM_CXMIN) - 2 * GetSystemMetrics(SM_CXFRAME);
    return cached;
}

// Judges by height alone, so it also holds for a window that is still on its way out of the
// minimized state.
bool minimizedSized(const RECT& rect) { return rect.bottom - rect.top <= minimizedHeight(); }

// Posts each window to the manager and leaves the filtering to OnRestoreWindow. Returning TRUE
// keeps the enumeration going.
BOOL CALLBACK offerWindow(HWND window, LPARAM self)
{
    PostMessageW(reinterpret_cast<HWND>(self), WM_DESK_RESTORE_WINDOW, RESTORE_ALL, reinterpret_cast<LPARAM>(window));
    return TRUE;
}

}  // namespace

UINT CSwitchingWndMnr::shellHookMessage() { return ShellHookMessage; }

CSwitchingWndMnr::CSwitchingWndMnr()
{
    windowClass.lpszClassName = SWITCHING_MANAGER_CLASS;
    // The class name and the event must be in place before the thread starts, since it uses both
    // at once. The event is manual-reset, so it stays set for later waits.
    created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CSwitchingWndMnr::ThreadProc, this, 0, nullptr));
    if (!thread)
        CErrLog::Write(Source, __LINE__, GetLastError(), L"_beginthreadex");
}

// Only closes the handles; it does not stop the thread, which must have ended by then.
CSwitchingWndMnr::~CSwitchingWndMnr()
{
    if (thread)
        CloseHandle(thread);
    if (created)
        CloseHandle(created);
}

bool CSwitchingWndMnr::WaitUntilCreated(DWORD timeoutMs)
{
    if (!thread || !created)
        return false;
    // Waiting for the thread as well ends the wait early if it dies before it sets the event. The
    // event is also set when creation fails, so Window() decides the result.
    HANDLE handles[2] = {created, thread};
    return WaitForMultipleObjects(2, handles, FALSE, timeoutMs) == WAIT_OBJECT_0 && Window();
}

// True when the thread has ended or never started, false when the wait fails or times out. A
// thread with no published window gets no quit message and is only waited for.
bool CSwitchingWndMnr::QuitAndWait(DWORD timeoutMs)
{
    if (!thread)
        return true;
    if (WaitForSingleObject(thread, 0) == WAIT_OBJECT_0)
        return true;
    if (const HWND window = Window())
        PostMessageW(window, WM_DESK_QUIT, 0, 0);
    return waitServingSentMessages(thread, timeoutMs);
}

unsigned __stdcall CSwitchingWndMnr::ThreadProc(void* self)
{
    return callGuarded(Source, __LINE__, 0u, [&] {
        static_cast<CSwitchingWndMnr*>(self)->runThread();
        return 0u;
    });
}

void CSwitchingWndMnr::runThread()
{
    const RECT rect = {0, 0, 10, 10};
    const bool made = Create(nullptr, L"", WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, WS_POPUP | WS_CLIPSIBLINGS, rect, 0, 0);
    // The handle is published before the event is set, so a waiter that wakes up finds it.
    if (made)
        published.store(hwnd);
    SetEvent(created);
    if (!made)
        return;
    ShowWindow(hwnd, SW_HIDE);
    const bool shellHooked = RegisterShellHookWindow(hwnd) != FALSE;
    if (!shellHooked)
        CErrLog::Write(Source, __LINE__, GetLastError(), L"RegisterShellHookWindow");
    HACCEL accelerators = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(AcceleratorTable));
    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (accelerators && TranslateAcceleratorW(message.hwnd, accelerators, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Withdrawn as soon as the loop ends, so other threads stop posting to a window that no longer
    // reads messages.
    published.store(nullptr);
    // The window ends with its thread; the shell must not go on sending to it.
    if (shellHooked && IsWindow(hwnd))
        DeregisterShellHookWindow(hwnd);
}

LRESULT CSwitchingWndMnr::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base window's 100 ms timer keeps messages coming, so the thread ends soon after the last slot is free.
    if (quitRequested && allSlotsFree()) {
        PostQuitMessage(0);
        // Cleared so that the quit is posted only once.
        quitRequested = false;
    }
    if (message == ShellHookMessage) {
        OnShellHook(wParam, reinterpret_cast<HWND>(lParam));
        return 1;
    }
    HWND target = reinterpret_cast<HWND>(lParam);
    // The low word is the slot and the high word the attempt: 0x000A0003 is attempt 10 for slot 3.
    const int slot = LOWORD(wParam);
    const int attempt = HIWORD(wParam);
    switch (message) {
    case WM_DESK_RESTORE_WINDOW: OnRestoreWindow(wParam, target); return 0;
    // Only notes the wish; the test at the top ends the loop once the slots are free.
    case WM_DESK_QUIT: quitRequested = true; return 0;
    case WM_DESK_SHOW_ALL: OnShowAll(); return 0;
    case WM_SWM_QUEUE: Queue(static_cast<UINT>(wParam), target); return 0;
    case WM_SWM_FROM_TASK_BUTTON:
    case WM_SWM_EXAMINE:
        // Any process can post these numbers: only a slot holding that window is acted on.
        if (validSlot(slot, target))
            Examine(slot, target, message == WM_SWM_FROM_TASK_BUTTON);
        return 0;
    case WM_SWM_PULL_WINDOW:
        if (validSlot(slot, target))
            PullWindow(slot, attempt, target);
        return 0;
    case WM_SWM_PULL_MINIMIZED:
        if (validSlot(slot, target))
            PullMinimized(slot, attempt, target);
        return 0;
    default: break;
    }
    return CBaseWnd::WindowProc(window, message, wParam, lParam);
}

void CSwitchingWndMnr::OnShellHook(WPARAM code, HWND window)
{
    // An armed Alt+Tab is used up by the first activation that follows, so later ones are ignored
    // until it is armed again.
    if ((code == HSHELL_WINDOWACTIVATED || code == HSHELL_RUDEAPPACTIVATED) && altTabArmed) {
        PostMessageW(hwnd, WM_DESK_RESTORE_WINDOW, RESTORE_FROM_ALT_TAB, reinterpret_cast<LPARAM>(window));
        altTabArmed = false;
    }
}

void CSwitchingWndMnr::OnRestoreWindow(WPARAM source, HWND window)
{
    // Without a window this source only arms the hook above; the activated window then comes back
    // through this method with its handle.
    if (source == RESTORE_FROM_ALT_TAB && !window) {
        altTabArmed = true;
        return;
    }
    if (!CShareInfo::IsTopLevelWindow(window))
        return;
    const LPARAM target = reinterpret_cast<LPARAM>(window);
    // WPARAM of the queue message carries the first step to run. The task bar has its own step,
    // because its windows may be in the middle of being restored.
    if (source == RESTORE_FROM_ALT_TAB)
        PostMessageW(hwnd, WM_SWM_QUEUE, WM_SWM_EXAMINE, target);
    else if (source == RESTORE_FROM_TASK_BAR)
        PostMessageW(hwnd, WM_SWM_QUEUE, WM_SWM_FROM_TASK_BUTTON, target);
    else if (source == RESTORE_ALL && !CShareInfo::IsWebWidgetWnd(window))
        PostMessageW(hwnd, WM_SWM_QUEUE, WM_SWM_EXAMINE, target);
}

void CSwitchingWndMnr::OnShowAll() { EnumWindows(&offerWindow, reinterpret_cast<LPARAM>(hwnd)); }

void CSwitchingWndMnr::Queue(UINT step, HWND window)
{
    // The step comes from a message, so numbers outside this range are refused.
    if (!window || step < WM_SWM_FROM_TASK_BUTTON || step > WM_SWM_EXAMINE)
        return;
    int freeSlot = -1;
    for (int i = 0; i < SlotCount; ++i) {
        // A window holds one slot at most. The loop goes on after finding a free slot, since the
        // window may sit in a later one.
        if (slots[i].window == window) {
            // The step already on its way picks the new one up.
            slots[i].pendingStep = step;
            return;
        }
        if (freeSlot < 0 && !slots[i].window)
            freeSlot = i;
    }
    // With all slots taken the request is dropped.
    if (freeSlot < 0)
        return;
    // The thread id lets stillSameWindow() notice when Windows has given the handle to another
    // window.
    slots[freeSlot] = Slot{window, step, GetWindowThreadProcessId(window, nullptr)};
    PostMessageW(hwnd, step, static_cast<WPARAM>(freeSlot), reinterpret_cast<LPARAM>(window));
}

bool CSwitchingWndMnr::validSlot(int slot, HWND window) const
{
    // The null test matters because a free slot holds null and would otherwise match a null
    // handle.
    return slot >= 0 && slot < SlotCount && window && slots[slot].window == window;
}

bool CSwitchingWndMnr::allSlotsFree() const
{
    for (const Slot& slot : slots)
        if (slot.window)
            return false;
    return true;
}

// Chooses the pull by the window's show state. `pendingStep` is set before each pull, because
// attemptWorks() turns away a step that differs from it. Other show states free the slot.
void CSwitchingWndMnr::Examine(int slot, HWND window, bool fromTaskButton)
{
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    RECT rect;
    if (!stillSameWindow(slot) || !GetWindowPlacement(window, &placement) || !GetWindowRect(window, &rect)) {
        freeSlot(slot);
        return;
    }
    if (placement.showCmd == SW_SHOWNORMAL || placement.showCmd == SW_SHOWMAXIMIZED) {
        slots[slot].pendingStep = WM_SWM_PULL_WINDOW;
        PullWindow(slot, 0, window);
    } else if (placement.showCmd == SW_SHOWMINIMIZED) {
        if (!fromTaskButton || !minimizedSized(rect)) {
            slots[slot].pendingStep = WM_SWM_PULL_MINIMIZED;
            PullMinimized(slot, 0, window);
        } else {
            // The shell is restoring the window; the pull waits for that.
            slots[slot].pendingStep = WM_SWM_PULL_WINDOW;
            PostMessageW(hwnd, WM_SWM_PULL_WINDOW, static_cast<WPARAM>(slot), reinterpret_cast<LPARAM>(window));
        }
    } else {
        freeSlot(slot);
    }
}

// Reposting instead of sleeping lets other messages run between attempts.
void CSwitchingWndMnr::again(UINT step, int slot, int attempt, HWND window)
{
    PostMessageW(hwnd, step, MAKEWPARAM(slot, attempt + 1), reinterpret_cast<LPARAM>(window));
}

bool CSwitchingWndMnr::attemptWorks(UINT step, int slot, int attempt, HWND window)
{
    // A newer request has replaced the step: it is posted with attempt 0 and the old one stops
    // here, keeping the slot.
    if (slots[slot].pendingStep != step) {
        PostMessageW(hwnd, slots[slot].pendingStep, static_cast<WPARAM>(slot), reinterpret_cast<LPARAM>(window));
        return false;
    }
    if (attempt > GiveUpAttempts) {
        freeSlot(slot);
        return false;
    }
    // Real work happens at attempts 0, 10, 20 and so on; those between only repost themselves.
    if (attempt != 0 && attempt % 10 != 0) {
        again(step, slot, attempt, window);
        return false;
    }
    if (!stillSameWindow(slot)) {
        freeSlot(slot);
        return false;
    }
    return true;
}

bool CSwitchingWndMnr::stillSameWindow(int slot) const
{
    HWND window = slots[slot].window;
    return IsWindow(window) && GetWindowThreadProcessId(window, nullptr) == slots[slot].threadId;
}

RECT CSwitchingWndMnr::workArea()
{
    // The whole screen is the fallback if the work area cannot be read.
    RECT area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// A window is out when less than about a quarter of its width is visible. With a work width of
// 1920, one from 1800 to 2600 is probed at 2000 and is out; one from 1600 to 2400 is probed at
// 1800 and stays. A window wholly inside keeps probe 0, which is never out.
bool CSwitchingWndMnr::isHorizontallyOut(const RECT& rect, int workWidth)
{
    const int width = rect.right - rect.left;
    int probe = 0;
    if (rect.right > workWidth)
        probe = rect.left + width / 4;
    else if (rect.left < 0)
        probe = rect.right - width / 4;
    return probe < 0 || probe > workWidth;
}

bool CSwitchingWndMnr::isOutOfWorkArea(const RECT& rect, int workWidth, int)
{
    // Vertically, only a window entirely above the top edge counts, so the work height is not
    // needed.
    return isHorizontallyOut(rect, workWidth) || rect.bottom < 0;
}

POINT CSwitchingWndMnr::pulledPosition(const RECT& rect, int workWidth, int workHeight)
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    POINT position = {rect.left, rect.top};
    // Each axis is centred only if it is out: a width of 800 in 1920 gives x = 560, while y keeps
    // its value.
    if (isHorizontallyOut(rect, workWidth))
        position.x = (workWidth - width) / 2;
    if (rect.bottom < 0)
        position.y = (workHeight - height) / 2;
    return position;
}

void CSwitchingWndMnr::PullWindow(int slot, int attempt, HWND window)
{
    if (!attemptWorks(WM_SWM_PULL_WINDOW, slot, attempt, window))
        return;
    RECT rect;
    if (!GetWindowRect(window, &rect)) {
        freeSlot(slot);
        return;
    }
    // Still as low as a minimized window, so its real position is not known yet; try again later.
    if (minimizedSized(rect)) {
        again(WM_SWM_PULL_WINDOW, slot, attempt, window);
        return;
    }
    const RECT area = workArea();
    const POINT position = pulledPosition(rect, area.right - area.left, area.bottom - area.top);
    // A window already in place is not touched. The asynchronous flag keeps a hung program from
    // blocking this thread, and the others preserve size, order and activation.
    if (position.x != rect.left || position.y != rect.top)
        SetWindowPos(window, nullptr, position.x, position.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_ASYNCWINDOWPOS);
    freeSlot(slot);
}

void CSwitchingWndMnr::PullMinimized(int slot, int attempt, HWND window)
{
    if (!attemptWorks(WM_SWM_PULL_MINIMIZED, slot, attempt, window))
        return;
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    RECT client;
    if (!GetWindowPlacement(window, &placement) || !GetClientRect(window, &client)) {
        freeSlot(slot);
        return;
    }
    // A copy, because the rectangle in `placement` is shifted below and both offsets need the old
    // corner.
    const RECT restore = placement.rcNormalPosition;
    if (client.right - client.left < smallestClientWidth() || restore.right - restore.left < -1 ||
        restore.bottom - restore.top < -1) {
        freeSlot(slot);
        return;
    }
    if (minimizedSized(restore)) {
        again(WM_SWM_PULL_MINIMIZED, slot, attempt, window);
        return;
    }
    const RECT area = workArea();
    const int workWidth = area.right - area.left;
    const int workHeight = area.bottom - area.top;
    if (isOutOfWorkArea(restore, workWidth, workHeight)) {
        const POINT position = pulledPosition(restore, workWidth, workHeight);
        // Shifting keeps the size: from left 1800 to 560 is a move of -1240 for both vertical
        // edges.
        OffsetRect(&placement.rcNormalPosition, position.x - restore.left, position.y - restore.top);
        placement.flags = WPF_SETMINPOSITION | WPF_ASYNCWINDOWPLACEMENT;
        // The window stays minimized; the new rectangle takes effect when it is restored.
        // WPF_SETMINPOSITION makes the minimized position below count.
        placement.showCmd = SW_SHOWMINIMIZED;
        placement.ptMinPosition = POINT{-32000, -32000};
        SetWindowPlacement(window, &placement);
    }
    freeSlot(slot);
}
