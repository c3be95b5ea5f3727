/*
 * Checks whether the system and its shell suit the program, and repairs what it can. checkSystem
 * refuses unsuitable systems with an exit code and switches two shell settings off. checkShell
 * waits for the shell's main window and, when the icon view is not directly inside it, may replace
 * a slide-show theme and restart explorer. allowPrivateMessages opens the message filter for the
 * windows listed by receiversOf. Questions, pauses, program starts and shell settings go through
 * actions_, while theme files and window searches are handled directly.
 */
#include "deskhub/ShellChecks.h"

#include "deskhub/AppLogSource.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <vector>

#include "deskhub/ShellActions.h"
#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/DeskMessages.h"
#include "share/GlobalPath.h"

#ifndef MSGFLT_ADD
#define MSGFLT_ADD 1
#endif

namespace {
constexpr DWORD ProfileChars = 260;

std::wstring systemFolderFile(UINT (WINAPI* folder)(LPWSTR, UINT), const wchar_t* file)
{
    wchar_t path[MAX_PATH] = {};
    const UINT length = folder(path, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, not the characters written,
    // so a length of MAX_PATH or more must not be used for the string.
    return std::wstring(path, length < MAX_PATH ? length : 0) + L"\\" + file;
}

bool fileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

HWND findTaskSwitcher()
{
    // The window's title follows the display language, so the Chinese title is tried first and
    // then the English one.
    const HWND local = FindWindowW(L"TaskSwitcherWnd", L"任务切换");
    return local ? local : FindWindowW(L"TaskSwitcherWnd", L"Task Switching");
}

// Restores the cursor that was shown before the repair, whichever way it ends.
class WaitCursor
{
public:
    WaitCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT)))
    {
        if (!previous_)
            CErrLog::Write(AppLogSource, __LINE__, GetLastError(), L"SetCursor");
    }
    ~WaitCursor() { SetCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_;
};
}  // namespace

ShellChecks::ShellChecks(ShellActions& actions) : actions_(actions)
{
}

bool ShellChecks::checkShell()
{
    HWND progman = nullptr;
    // Has no time limit: the call does not return until the shell's window exists.
    while (!(progman = CShareInfo::GetProgmanWnd()))
        actions_.pause(100);
    // With the view directly under Progman there is nothing to repair.
    if (FindWindowExW(progman, nullptr, L"SHELLDLL_DefView", nullptr))
        return true;
    if (CShareInfo::GetWinOSVer() < 3)
        return true;
    CShareInfo::GetShellDllDefView();
    repairSlideshowTheme(progman);
    return true;
}

void ShellChecks::repairSlideshowTheme(HWND progman)
{
    const std::wstring themePath = actions_.currentThemePath();
    if (themePath.empty() || !fileExists(themePath))
        return;
    WaitCursor cursor;
    if (hasSlideshowSection(themePath)) {
        // A No ends the whole repair, the restart included.
        if (!actions_.askToCancelSlideshow())
            return;
        const std::wstring apply = themeToApply(themePath);
        // An empty path means that no replacement theme could be prepared, so the shell is left
        // running as it is.
        if (apply.empty())
            return;
        actions_.openTheme(apply);
        // Gives the opened theme time to be applied before restartShell ends explorer. A theme
        // without a slide show skips this and goes straight to the restart.
        actions_.pause(5000);
    }
    restartShell(progman);
}

std::wstring ShellChecks::themeToApply(const std::wstring& themePath)
{
    const std::wstring resources = actions_.resourcesFolder();
    if (resources.empty())
        return std::wstring();
    const std::wstring themesFolder = resources + L"\\Themes";
    if (PathIsPrefixW(themesFolder.c_str(), themePath.c_str()))
        return themesFolder + L"\\aero.theme";  // a theme that came with Windows
    return writeSlideshowFreeCopy(themePath);
}

std::wstring ShellChecks::slideshowFreeCopyPath(const std::wstring& themePath)
{
    // C:\T\My.theme has its last separator at index 4, so the name starts at 5 and the result is
    // C:\T\NoSlideshow_My.theme. Without a separator the prefix goes to the very front.
    const size_t cut = themePath.find_last_of(L"\\/");
    const size_t nameStart = cut == std::wstring::npos ? 0 : cut + 1;
    return themePath.substr(0, nameStart) + L"NoSlideshow_" + themePath.substr(nameStart);
}

std::wstring ShellChecks::writeSlideshowFreeCopy(const std::wstring& themePath)
{
    const std::wstring copy = slideshowFreeCopyPath(themePath);
    // FALSE lets the call overwrite a copy from an earlier run. Success is judged by whether the
    // file exists afterwards.
    CopyFileW(themePath.c_str(), copy.c_str(), FALSE);
    if (!fileExists(copy))
        return std::wstring();
    // A null key removes the whole section, and from the copy alone; the user's own theme file is
    // never written.
    WritePrivateProfileStringW(L"Slideshow", nullptr, nullptr, copy.c_str());
    wchar_t displayName[ProfileChars] = {};
    GetPrivateProfileStringW(L"Theme", L"DisplayName", L"", displayName, ProfileChars, themePath.c_str());
    // The name is read from the original, so repeated runs do not pile up suffixes: Sea becomes
    // Sea_NoSlideshow, and a theme without a name becomes Customize_NoSlideshow.
    std::wstring newName = displayName[0] ? displayName : L"Customize";
    newName += L"_NoSlideshow";
    WritePrivateProfileStringW(L"Theme", L"DisplayName", newName.c_str(), copy.c_str());
    // With all three names null the call flushes cached changes, so the file is complete before
    // the theme is opened.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, copy.c_str());
    return copy;
}

bool ShellChecks::hasSlideshowSection(const std::wstring& themePath)
{
    wchar_t keys[ProfileChars] = {};
    // A null key asks for the names of all keys in the section. A result above 0 means at least
    // one key, so an empty section counts as none. A cut-off list does no harm, as just its length
    // is tested.
    return GetPrivateProfileStringW(L"Slideshow", nullptr, L"", keys, ProfileChars, themePath.c_str()) > 0;
}

template <typename Condition>
void ShellChecks::waitUntil(Condition condition, DWORD limitMs)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        // Running out of time is logged but not reported to the caller, so restartShell goes on to
        // its next step. The unsigned difference also holds when the tick count wraps.
        if (GetTickCount() - start >= limitMs) {
            CErrLog::Write(AppLogSource, __LINE__, WAIT_TIMEOUT, L"waiting for the shell");
            return;
        }
        actions_.pause(10);
    }
}

void ShellChecks::restartShell(HWND progman)
{
    // Full paths: a program of the same name in the search path or the current folder must not run instead.
    actions_.runHidden(systemFolderFile(GetSystemDirectoryW, L"taskkill.exe"), L"/f /im explorer.exe");
    // The old window must be gone before a new one is looked for; otherwise the next wait could
    // find the old Progman and end at once.
    waitUntil([&] { return !IsWindow(progman); }, RestartWaitLimitMs);
    actions_.runHidden(systemFolderFile(GetWindowsDirectoryW, L"explorer.exe"), std::wstring());
    // The waits follow one another, each with a limit of its own, so the total may reach four
    // times RestartWaitLimitMs.
    waitUntil([] { return CShareInfo::GetProgmanWnd() != nullptr; }, RestartWaitLimitMs);
    waitUntil([&] { return actions_.desktopListView() != nullptr; }, RestartWaitLimitMs);
    waitUntil([] { return findTaskSwitcher() != nullptr; }, RestartWaitLimitMs);
}

bool ShellChecks::checkSystem(int& exitCode)
{
    // exitCode is written just on the two refusals, 115 here and 106 below; on success it keeps
    // the caller's value.
    if (CShareInfo::GetWinOSBits() != 32) {
        exitCode = 115;
        return false;
    }
    if (CShareInfo::GetWinOSVer() == 0) {
        exitCode = 106;
        return false;
    }
    switchOffShellFlag(SSF_HIDEICONS);
    switchOffShellFlag(SSF_DESKTOPHTML);
    GlobalPath::initAppPath();
    return true;
}

void ShellChecks::switchOffShellFlag(DWORD mask)
{
    // A setting that is already off causes neither a write nor a refresh of the desktop.
    if (!actions_.shellFlag(mask))
        return;
    actions_.setShellFlag(mask, false);
    const HWND listView = actions_.desktopListView();
    if (!listView)
        return;
    // A posted F5 makes the desktop refresh itself. The key-up carries bit 31, which marks a key
    // being released.
    PostMessageW(listView, WM_KEYDOWN, VK_F5, 0);
    PostMessageW(listView, WM_KEYUP, VK_F5, static_cast<LPARAM>(0x80000000u));
}

std::vector<ShellChecks::MessageReceiver> ShellChecks::receiversOf(HWND strip, HWND buttonBar, HWND switchingManager)
{
    // Each message is opened just for the window it is meant for, which keeps the per-window
    // filter as narrow as possible.
    return {
        {strip,
         {WM_DESK_STEP_WORKSTATION, WM_DESK_ARRANGE_ICONS, WM_DESK_SWITCH_WORKSTATION, WM_DESK_QUIT, WM_DESK_SWITCH_DONE,
          WM_DESK_QUERY_STATE, WM_DESK_TOGGLE_SEARCH, WM_DESK_SHOW_STRIP, WM_DESK_SHOW_TIP, WM_DESK_SLIDESHOW_WARNING,
          WM_DROPFILES}},
        {buttonBar, {WM_DESK_SHOW_BUTTON_BAR}},
        {switchingManager, {WM_DESK_RESTORE_WINDOW}},
    };
}

bool ShellChecks::allowPrivateMessages(const std::vector<MessageReceiver>& receivers)
{
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) {
        CErrLog::Write(AppLogSource, __LINE__, GetLastError(), L"GetModuleHandleW");
        return false;
    }
    // Looked up at run time because older Windows versions lack these functions, and a fixed
    // import would keep the program from loading there.
    const auto perWindow = reinterpret_cast<ChangeWindowMessageFilterExFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "ChangeWindowMessageFilterEx")));
    const auto processWide = reinterpret_cast<ChangeMessageFilterFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "ChangeWindowMessageFilter")));
    return allowPrivateMessages(receivers, perWindow, processWide);
}

bool ShellChecks::allowPrivateMessages(const std::vector<MessageReceiver>& receivers,
                                       ChangeWindowMessageFilterExFn perWindow, ChangeMessageFilterFn processWide)
{
    // Without the per-window function the filter can be opened just for the whole process, and the
    // receiver list is then not used.
    if (!perWindow)
        return allowForProcess(processWide);
    constexpr DWORD Allow = 1;  // MSGFLT_ALLOW
    for (const MessageReceiver& receiver : receivers) {
        for (const UINT message : receiver.messages) {
            // A null window counts as a failure like a refused call. The first failure ends the
            // loop, and messages allowed before it stay allowed.
            if (!receiver.window || !perWindow(receiver.window, message, Allow, nullptr)) {
                CErrLog::Write(AppLogSource, __LINE__, GetLastError(), L"ChangeWindowMessageFilterEx");
                return false;
            }
        }
    }
    return true;
}

bool ShellChecks::allowForProcess(ChangeMessageFilterFn changeMessageFilter)
{
    if (!changeMessageFilter)
        return true;  // no filter on this system
    std::vector<UINT> messages;
    // Takes the whole private range, both ends included, since this older filter knows no windows
    // to sort the messages by.
    for (UINT message = WM_DESK_FIRST; message <= WM_DESK_LAST; ++message)
        messages.push_back(message);
    // Dropped files reach the strip from the shell; no window of ours handles copied data, so that stays closed.
    messages.push_back(WM_DROPFILES);
    for (const UINT message : messages) {
        if (!changeMessageFilter(message, MSGFLT_ADD)) {
            CErrLog::Write(AppLogSource, __LINE__, GetLastError(), L"ChangeWindowMessageFilter");
            return false;
        }
    }
    return true;
}
