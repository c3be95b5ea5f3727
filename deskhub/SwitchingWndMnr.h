#pragma once
// Brings windows of other workstations back into the work area when the user reaches them (Alt-Tab, a task-bar
// button, restore all). A hidden window on a thread of its own drives each window in flight with a chain of
// messages it posts to itself; at quit it ends its thread once no window is in flight.
#include <windows.h>

#include <atomic>

#include "deskhub/BaseWnd.h"

class CSwitchingWndMnr : public CBaseWnd
{
public:
    static constexpr int SlotCount = 256;
    static constexpr int GiveUpAttempts = 10000;
    // The private steps, posted to itself: wParam is the slot (low word) and the attempt (high word).
    static constexpr UINT WM_SWM_QUEUE = 5024;
    static constexpr UINT WM_SWM_FROM_TASK_BUTTON = 5025;
    static constexpr UINT WM_SWM_PULL_WINDOW = 5026;
    static constexpr UINT WM_SWM_PULL_MINIMIZED = 5027;
    static constexpr UINT WM_SWM_EXAMINE = 5028;

    // Starts the thread, which creates the window.
    CSwitchingWndMnr();
    ~CSwitchingWndMnr() override;

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The only bound on the quit: the windows in flight get this long to arrive.
    static constexpr DWORD QuitWaitMs = 5000;

    HANDLE GetThread() const { return thread; }
    // The window as other threads see it: published once it exists, cleared before the thread ends.
    HWND Window() const { return published.load(); }
    // Waits for the window to exist (it is made on the thread); false when the thread ended first or time ran out.
    bool WaitUntilCreated(DWORD timeoutMs);
    // Asks the thread to end once no window is in flight and waits for it, serving sent messages meanwhile; false
    // when it did not end in time.
    bool QuitAndWait(DWORD timeoutMs);

    // Less than a quarter of the window's width inside [0, W], or its bottom above 0.
    static bool isHorizontallyOut(const RECT& rect, int workWidth);
    static bool isOutOfWorkArea(const RECT& rect, int workWidth, int workHeight);
    // Where a window comes back to: centred on the axis where it is out, kept on the other.
    static POINT pulledPosition(const RECT& rect, int workWidth, int workHeight);
    static UINT shellHookMessage();

private:
    struct Slot
    {
        HWND window;
        UINT pendingStep;
        // The window's thread when it was queued: a handle reused by a new window after the old one ended has
        // another thread, and the new window is left alone.
        DWORD threadId;
    };

    static unsigned __stdcall ThreadProc(void* self);
    void runThread();
    void OnRestoreWindow(WPARAM source, HWND window);
    void OnShellHook(WPARAM code, HWND window);
    void OnShowAll();
    void Queue(UINT step, HWND window);
    bool validSlot(int slot, HWND window) const;
    void freeSlot(int slot) { slots[slot] = Slot{nullptr, 0, 0}; }
    bool stillSameWindow(int slot) const;
    bool allSlotsFree() const;
    // First steps: from Alt-Tab or restore all (examine), or from a task-bar button.
    void Examine(int slot, HWND window, bool fromTaskButton);
    void PullWindow(int slot, int attempt, HWND window);
    void PullMinimized(int slot, int attempt, HWND window);
    // The counter rules shared by both pull steps; true when this attempt does its real work.
    bool attemptWorks(UINT step, int slot, int attempt, HWND window);
    void again(UINT step, int slot, int attempt, HWND window);
    static RECT workArea();

    HANDLE thread = nullptr;
    HANDLE created = nullptr;
    std::atomic<HWND> published{nullptr};
    bool altTabArmed = false;
    bool quitRequested = false;
    Slot slots[SlotCount] = {};
};
