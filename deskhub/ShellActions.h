#pragma once
// What the shell checks do to the world outside the program: the user's theme, the question box, the shell's
// settings, starting and ending programs. Tests give a recording stand-in, so no test ever ends a real shell.
#include <windows.h>

#include <string>

class ShellActions
{
public:
    virtual ~ShellActions() = default;

    // The desktop list view as the start-up knows it; null while there is none.
    virtual HWND desktopListView() = 0;
    // The current theme file; empty when it cannot be read (logged).
    virtual std::wstring currentThemePath() = 0;
    // The Windows resources folder; empty when it cannot be found (logged).
    virtual std::wstring resourcesFolder() = 0;
    // Asks whether to cancel the theme's slide show; true for Yes.
    virtual bool askToCancelSlideshow() = 0;
    // Opens a theme file, as a double click would.
    virtual void openTheme(const std::wstring& themePath) = 0;
    // Starts a program hidden (full path) and does not wait for it.
    virtual void runHidden(const std::wstring& program, const std::wstring& parameters) = 0;
    virtual void pause(DWORD milliseconds) = 0;
    // One flag of the shell's settings (SSF_HIDEICONS, SSF_DESKTOPHTML).
    virtual bool shellFlag(DWORD mask) = 0;
    virtual void setShellFlag(DWORD mask, bool on) = 0;
};
