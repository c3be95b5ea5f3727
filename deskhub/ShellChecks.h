#pragma once
// The start-up's checks of the shell and the system: waiting for the shell and repairing a slide-show theme that
// moves the desktop away from Progman, refusing unsupported systems and switching off shell settings that would hide
// the workstations, and opening the message filter for the shell side's messages.
#include <windows.h>

#include <string>
#include <vector>

class ShellActions;

class ShellChecks
{
public:
    using ChangeMessageFilterFn = BOOL(WINAPI*)(UINT message, DWORD flag);
    using ChangeWindowMessageFilterExFn = BOOL(WINAPI*)(HWND window, UINT message, DWORD action, void* status);
    // A window of the program and the messages other processes (the shell side, a second start) send it.
    struct MessageReceiver
    {
        HWND window;
        std::vector<UINT> messages;
    };
    static std::vector<MessageReceiver> receiversOf(HWND strip, HWND buttonBar, HWND switchingManager);
    // Bounds the waits for the restarted shell, which could otherwise hang the start-up for ever.
    static constexpr DWORD RestartWaitLimitMs = 60000;

    explicit ShellChecks(ShellActions& actions);

    // Always true; on Windows 7 may replace the theme and restart the shell.
    bool checkShell();
    // False with exitCode 115 (not 32-bit) or 106 (unsupported version).
    bool checkSystem(int& exitCode);

    // Opens the message filter for the receivers; the start-up calls it once its windows exist, on every system
    // but Windows XP. Where user32 has ChangeWindowMessageFilterEx (Windows 7) each window is opened for its own
    // messages alone; Vista has only the process-wide ChangeWindowMessageFilter, opened for the private range and
    // dropped files. False: the start-up ends (code 103).
    static bool allowPrivateMessages(const std::vector<MessageReceiver>& receivers);
    static bool allowPrivateMessages(const std::vector<MessageReceiver>& receivers,
                                     ChangeWindowMessageFilterExFn perWindow, ChangeMessageFilterFn processWide);

    // "NoSlideshow_" + the theme's file name, beside it.
    static std::wstring slideshowFreeCopyPath(const std::wstring& themePath);

private:
    void repairSlideshowTheme(HWND progman);
    std::wstring themeToApply(const std::wstring& themePath);
    static std::wstring writeSlideshowFreeCopy(const std::wstring& themePath);
    static bool hasSlideshowSection(const std::wstring& themePath);
    void restartShell(HWND progman);
    template <typename Condition>
    void waitUntil(Condition condition, DWORD limitMs);
    void switchOffShellFlag(DWORD mask);
    static bool allowForProcess(ChangeMessageFilterFn changeMessageFilter);

    ShellActions& actions_;
};
