#pragma once
// The start-up's checks of the shell and the system: waiting for the shell and repairing a slide-show theme that
// moves the desktop away from Progman, refusing unsupported systems and switching off shell settings that would hide
// the workstations, and opening the message filter for the shell side's messages.
#include <windows.h>

#include <string>

class ShellActions;

class ShellChecks
{
public:
    using ChangeMessageFilterFn = BOOL(WINAPI*)(UINT message, DWORD flag);
    // Bounds the waits for the restarted shell, which could otherwise hang the start-up for ever.
    static constexpr DWORD RestartWaitLimitMs = 60000;

    explicit ShellChecks(ShellActions& actions);

    // Always true; on Windows 7 may replace the theme and restart the shell.
    bool checkShell();
    // False with exitCode 115 (not 32-bit) or 106 (unsupported version).
    bool checkSystem(int& exitCode);

    // Opens the message filter through user32's ChangeWindowMessageFilter when it exists; the start-up calls it
    // before any private message can arrive, on every system but Windows XP. False: the start-up ends (code 103).
    static bool allowPrivateMessages();
    static bool allowPrivateMessages(ChangeMessageFilterFn changeMessageFilter);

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

    ShellActions& actions_;
};
