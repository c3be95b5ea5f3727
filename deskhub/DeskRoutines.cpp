#include "deskhub/DeskRoutines.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "crashrpt/CrashRpt.h"
#include "share/CErrLog.h"
#include "share/Utf8StringRet.h"
#include "share/CShareInfo.h"

namespace {

const wchar_t* const Source = L".\\deskhubMain";
const wchar_t* const RunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t* const RunValueName = L"deskhub";

HWND shrinkWindow = nullptr;
HWND buttonBar = nullptr;
HWND switchingWndMnr = nullptr;
HWND desktopListView = nullptr;
int captionHeight = -1;
int osVersion = 0;
unsigned int exitErrorCode = 0;
std::wstring folderOverride;

HWND findCached(HWND& cache, const wchar_t* className)
{
    // A window that is gone may have passed its handle on to another.
    if (!cache || !IsWindow(cache))
        cache = FindWindowW(className, L"");
    return cache;
}

bool hasPathPrefix(int csidl, const wchar_t* path)
{
    wchar_t folder[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(GetDesktopWindow(), folder, csidl, FALSE))
        return false;
    return PathIsPrefixW(folder, path) != FALSE;
}

}  // namespace

HWND findShrinkWindow() { return findCached(shrinkWindow, L"TLX Shrink Window"); }
HWND findButtonBar() { return findCached(buttonBar, L"TLX Button Bar"); }
HWND findSwitchingWndMnr() { return findCached(switchingWndMnr, L"TLX Switching-Wnd Manager"); }

HWND findDesktopListView()
{
    if (desktopListView && IsWindow(desktopListView))
        return desktopListView;
    desktopListView = nullptr;
    if (HWND defView = CShareInfo::GetShellDllDefView())
        desktopListView = FindWindowExW(defView, nullptr, L"SysListView32", nullptr);
    return desktopListView;
}

int postToDesktopListView(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND listView = findDesktopListView();
    if (!listView)
        return 0;
    PostMessageW(listView, message, wParam, lParam);
    return 1;
}

int postToSwitchingWndMnr(UINT message, WPARAM wParam)
{
    HWND window = findSwitchingWndMnr();
    if (!window)
        return 0;
    PostMessageW(window, message, wParam, 0);
    return 1;
}

int getCaptionHeight(bool enable)
{
    if (!enable)
        return 0;
    if (captionHeight >= 0)
        return captionHeight;
    // Vista's structure has one more int than XP's, which these headers declare.
    struct
    {
        NONCLIENTMETRICSW metrics;
        int paddedBorderWidth;
    } buffer = {};
    buffer.metrics.cbSize = getCachedWinOSVer() < 2 ? 500 : 504;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, buffer.metrics.cbSize, &buffer, 0)) {
        captionHeight = buffer.metrics.iCaptionHeight;
    } else {
        logFailedCall(Source, __LINE__, L"SystemParametersInfo", GetLastError());
        captionHeight = 0;
    }
    return captionHeight;
}

int getCachedWinOSVer()
{
    if (osVersion == 0)
        osVersion = CShareInfo::GetWinOSVer();
    return osVersion;
}

bool isInDesktopFolder(const wchar_t* path)
{
    if (!path || !*path)
        return false;
    return hasPathPrefix(CSIDL_DESKTOPDIRECTORY, path) || hasPathPrefix(CSIDL_COMMON_DESKTOPDIRECTORY, path);
}

bool ensureFolder(const wchar_t* path)
{
    if (!path || !*path)
        return false;
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (CreateDirectoryW(path, nullptr))
        return true;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) {
        const DWORD now = GetFileAttributesW(path);
        return now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY);
    }
    logFailedCall(Source, __LINE__, L"CreateDirectory", error);
    return false;
}

const std::wstring& programFolder()
{
    static std::wstring folder;
    if (!folderOverride.empty())
        return folderOverride;
    if (folder.empty()) {
        wchar_t path[1024] = {};
        GetModuleFileNameW(nullptr, path, 1024);
        folder = path;
        const size_t slash = folder.find_last_of(L'\\');
        if (slash != std::wstring::npos)
            folder.resize(slash);
    }
    return folder;
}

void setProgramFolderForTest(const std::wstring& folder) { folderOverride = folder; }

std::wstring updaterPath() { return programFolder() + L"\\upgrader.exe"; }

bool runValueNamesUpdater(const std::wstring& stored, const std::wstring& updater)
{
    // Older versions wrote the path without quotes; both forms name the updater.
    const std::wstring text = !stored.empty() && stored[0] == L'"' ? stored.substr(1) : stored;
    return text.size() >= updater.size() && _wcsnicmp(text.c_str(), updater.c_str(), updater.size()) == 0;
}

bool autoStartAtLogon(bool enable, bool apply)
{
    const std::wstring updater = updaterPath();
    if (apply && enable) {
        const std::wstring quoted = L"\"" + updater + L"\"";
        const DWORD bytes = static_cast<DWORD>((quoted.size() + 1) * sizeof(wchar_t));
        const LSTATUS status = SHSetValueW(HKEY_CURRENT_USER, RunKey, RunValueName, REG_SZ, quoted.c_str(), bytes);
        if (status != ERROR_SUCCESS)
            logFailedCall(Source, __LINE__, L"SHSetValueW", status);
        return status == ERROR_SUCCESS;
    }
    if (apply) {
        const LSTATUS status = SHDeleteValueW(HKEY_CURRENT_USER, RunKey, RunValueName);
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    wchar_t stored[260] = {};
    DWORD bytes = sizeof(stored) - sizeof(wchar_t);
    DWORD type = 0;
    if (SHGetValueW(HKEY_CURRENT_USER, RunKey, RunValueName, &type, stored, &bytes) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    return runValueNamesUpdater(stored, updater);
}

unsigned int getExitErrorCode() { return exitErrorCode; }
void setExitErrorCode(unsigned int code) { exitErrorCode = code; }

void logFailedCall(const wchar_t* source, int line, const wchar_t* call, DWORD error)
{
    logText(source, line, std::wstring(call) + L" failed, error " + std::to_wstring(error));
}

void logText(const wchar_t* source, int line, const std::wstring& text)
{
    CErrLog::Write(qzGetLogString(L"File msg: %s line: %d - ", source, line) + text);
}

int generateCrashReport()
{
    CR_EXCEPTION_INFO info = {};
    info.cb = sizeof(info);
    info.exctype = 0;
    info.pexcptrs = nullptr;
    info.code = 1234;
    return crGenerateErrorReport(&info);
}

void reportCaughtException(const wchar_t* source, int line, const char* what)
{
    logText(source, line, convertUtf8ToWstring(what ? what : ""));
    generateCrashReport();
}
