/*
 * Keeps a few process-wide values in file-level variables and hands them out through free
 * functions. Window handles, the caption height and the system version are fetched on first use
 * and then answered from memory; a handle is tested again at each call, the two numbers are not.
 * The posting functions rest on the window look-ups, and the start-at-logon value on the updater's
 * path, which is built from the module folder. The exception reporters serve the guard templates
 * in the header.
 */
#include "deskhub/DeskRoutines.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "crashrpt/crReportWithoutException.h"
#include "deskhub/resource.h"
#include "share/CErrLog.h"
#include "toolkit/qzException.h"
#include "share/GlobalPath.h"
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
// -1 means not asked yet. 0 cannot be that mark, because it is what a failed query leaves here.
int captionHeight = -1;
int osVersion = 0;
unsigned int exitErrorCode = 0;

// The cache comes by reference, so one routine serves three variables. A failed search stores
// null, and the next call searches again.
HWND findCached(HWND& cache, const wchar_t* className)
{
    // A window that is gone may have passed its handle on to another.
    if (!cache || !IsWindow(cache))
        cache = FindWindowW(className, L"");
    return cache;
}

// PathIsPrefixW compares whole path parts: C:\A\Desktop is a prefix of C:\A\Desktop\x.lnk but not
// of C:\A\Desktop2\x.lnk. A folder the system cannot name counts as no match.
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

HCURSOR loadMoveCursor()
{
    if (HCURSOR cursor = LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_MOVE)))
        return cursor;
    CErrLog::Write(Source, __LINE__, GetLastError(), L"LoadCursorW");
    return LoadCursorW(nullptr, IDC_SIZEALL);
}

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
    // The list view belongs to the shell's process. Posting does not wait for it, and a pointer in
    // the parameters would mean nothing there.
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

// With enable false the answer is 0 and the cached height stays untouched.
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
    // The system rejects a size it does not know. 500 bytes are cbSize, nine ints and five fonts
    // of 92 bytes (4 + 36 + 460); 504 adds the padded border.
    buffer.metrics.cbSize = getCachedWinOSVer() < 2 ? 500 : 504;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, buffer.metrics.cbSize, &buffer, 0)) {
        captionHeight = buffer.metrics.iCaptionHeight;
    } else {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"SystemParametersInfo");
        // Storing 0 makes the failure final, so it is logged once and not at each call.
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

// Only the last level is made: with a missing parent CreateDirectoryW fails, which is logged and
// gives false.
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
    // Something took the name between the first check and the creation. It may be a file, so its
    // attributes decide.
    if (error == ERROR_ALREADY_EXISTS) {
        const DWORD now = GetFileAttributesW(path);
        return now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY);
    }
    CErrLog::Write(Source, __LINE__, error, L"CreateDirectory");
    return false;
}

std::wstring programFolder()
{
    std::wstring folder = GlobalPath::getShareModulePath();
    if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    return folder;
}

std::wstring updaterPath() { return programFolder() + L"\\upgrader.exe"; }

// Compares the beginning only, ignoring case, so a closing quote or arguments after the path do
// not matter.
bool runValueNamesUpdater(const std::wstring& stored, const std::wstring& updater)
{
    // Older versions wrote the path without quotes; both forms name the updater.
    const std::wstring text = !stored.empty() && stored[0] == L'"' ? stored.substr(1) : stored;
    return text.size() >= updater.size() && _wcsnicmp(text.c_str(), updater.c_str(), updater.size()) == 0;
}

// With both flags true the value is written, with apply alone it is deleted, and without apply it
// is only read and enable is ignored.
bool autoStartAtLogon(bool enable, bool apply)
{
    const std::wstring updater = updaterPath();
    if (apply && enable) {
        const std::wstring quoted = L"\"" + updater + L"\"";
        // The registry wants bytes including the closing null: 20 characters give 42.
        const DWORD bytes = static_cast<DWORD>((quoted.size() + 1) * sizeof(wchar_t));
        const LSTATUS status = SHSetValueW(HKEY_CURRENT_USER, RunKey, RunValueName, REG_SZ, quoted.c_str(), bytes);
        if (status != ERROR_SUCCESS)
            CErrLog::Write(Source, __LINE__, status, L"SHSetValueW");
        return status == ERROR_SUCCESS;
    }
    if (apply) {
        const LSTATUS status = SHDeleteValueW(HKEY_CURRENT_USER, RunKey, RunValueName);
        // A value that was already missing counts as deleted.
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    wchar_t stored[260] = {};
    // One character is held back, so the zeroed array still ends in a null: at most 259 characters
    // are read.
    DWORD bytes = sizeof(stored) - sizeof(wchar_t);
    DWORD type = 0;
    if (SHGetValueW(HKEY_CURRENT_USER, RunKey, RunValueName, &type, stored, &bytes) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    return runValueNamesUpdater(stored, updater);
}

unsigned int getExitErrorCode() { return exitErrorCode; }
void setExitErrorCode(unsigned int code) { exitErrorCode = code; }

void reportCaughtException(const wchar_t* source, int line, const std::exception& error)
{
    // The text is logged first, so it is on record before the report is made.
    CErrLog::Write(source, line, qzExceptionText(error));
    crReportWithoutException();
}

void reportUnknownException(const wchar_t* source, int line)
{
    CErrLog::Write(source, line, std::wstring(L"unknown exception"));
    crReportWithoutException();
}
