/*
 * Implements the ShellActions interface with calls to Windows, so that code written against the
 * interface reaches the desktop, the theme, the message box and the shell settings without making
 * those calls itself.
 */
#pragma once
// The shell checks' actions on the real system.
#include "deskhub/ShellActions.h"

class SystemShellActions : public ShellActions
{
public:
    HWND desktopListView() override;
    std::wstring currentThemePath() override;
    std::wstring resourcesFolder() override;
    bool askToCancelSlideshow() override;
    void openTheme(const std::wstring& themePath) override;
    void runHidden(const std::wstring& program, const std::wstring& parameters) override;
    void pause(DWORD milliseconds) override;
    bool shellFlag(DWORD mask) override;
    void setShellFlag(DWORD mask, bool on) override;
};
