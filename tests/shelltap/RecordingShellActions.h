#pragma once
// The shell checks' actions as a test plays them: recorded, with hooks for what the real system would do, so that
// no test ever asks the user, changes a theme or ends a shell.
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "deskhub/ShellActions.h"

class RecordingShellActions : public ShellActions
{
public:
    HWND desktopListView() override { return listView; }
    std::wstring currentThemePath() override { return theme; }
    std::wstring resourcesFolder() override { return resources; }
    bool askToCancelSlideshow() override
    {
        record(L"ask");
        return answerYes;
    }
    void openTheme(const std::wstring& themePath) override { record(L"open " + themePath); }
    void runHidden(const std::wstring& program, const std::wstring& parameters) override
    {
        record(L"run " + program + L" " + parameters);
        if (onRun)
            onRun(program);
    }
    void pause(DWORD milliseconds) override
    {
        if (milliseconds >= 1000)
            record(L"pause " + std::to_wstring(milliseconds));
        else if (onShortPause)
            onShortPause();
        else
            Sleep(milliseconds);  // the checks poll the window list between these
    }
    bool shellFlag(DWORD mask) override { return flags[mask]; }
    void setShellFlag(DWORD mask, bool on) override { flags[mask] = on; }

    void record(const std::wstring& entry) { actions.push_back(entry); }

    HWND listView = nullptr;
    std::wstring theme;
    std::wstring resources;
    bool answerYes = false;
    std::map<DWORD, bool> flags;
    std::function<void(const std::wstring&)> onRun;
    std::function<void()> onShortPause;
    std::vector<std::wstring> actions;
};
