#pragma once
// The library's per-process state. The same image is mapped into deskhub (where only the installers and the
// keyboard hook run) and into the shell (where the hooks start and stop the in-shell work); each copy is separate and
// only the wait event and window messages cross between them.
#include <windows.h>

enum HookSlot { DesktopHookSlot = 0, TaskbarHookSlot = 1, AltTabHookSlot = 2, KeyboardHookSlot = 3, HookSlotCount = 4 };

class DllApp
{
public:
    DllApp();   // opens and resets this process's handle of the wait event
    ~DllApp();

    HINSTANCE module() const { return module_; }
    void setModule(HINSTANCE module) { module_ = module; }

    HHOOK hook(HookSlot slot) const { return hooks_[slot]; }
    void setHook(HookSlot slot, HHOOK hook) { hooks_[slot] = hook; }
    void unhookAll();

    // The first WM_DESK_HOOK_INIT on the desktop thread claims the start-up; later ones get false until the
    // tear-down has finished and released it, so that a deskhub started again finds the shell side ready.
    bool claimStart();
    void releaseStart();
    int startupCode() const { return startupCode_; }
    void setStartupCode(int code) { startupCode_ = code; }
    // Marks the desktop start-up as running in this process, until one caller claims the tear-down.
    void markStartedHere();
    bool startedInThisProcess() const;
    // True for exactly one caller after markStartedHere(): the tear-down runs once, whichever thread asks first.
    bool claimStop();
    // Keeps this library in the process for good: the shell's windows may still call into it after we give them
    // back (another subclasser chained to us, a message already on its way).
    bool pinModule();

    // Opens this process's handle of the wait event when it has none: at load, and again at every start-up, as
    // the last stop closed it.
    bool openWaitEvent();
    // Opens the wait event (existing or new) and sets it: the handshake's answer to deskhub.
    void signalWaitEvent();
    void resetWaitEvent();
    // Closes this process's handle of the wait event, once.
    void closeWaitEvent();

    // 0 not known (or unsupported), 1 Windows XP, 2 Vista, 3 Windows 7; asked again while 0.
    int getCachedWinOSVer();

private:
    HINSTANCE module_ = nullptr;
    HHOOK hooks_[HookSlotCount] = {};
    LONG started_ = 0;
    volatile LONG startupCode_ = 0;
    volatile LONG startupProcess_ = 0;
    HANDLE waitEvent_ = nullptr;
    int osVersion_ = 0;
};

// The one state object of this process.
DllApp& dllApp();
