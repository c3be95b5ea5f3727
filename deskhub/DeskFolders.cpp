/*
 * Tells whether a path lies under a desktop folder, makes a folder when it is missing, and builds
 * the updater's path.
 */
#include "deskhub/DeskFolders.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "deskhub/DeskLogSource.h"
#include "share/CErrLog.h"
#include "share/GlobalPath.h"

namespace {

bool hasPathPrefix(int csidl, const wchar_t* path)
{
    wchar_t folder[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(GetDesktopWindow(), folder, csidl, FALSE))
        return false;
    return PathIsPrefixW(folder, path) != FALSE;
}

}  // namespace

bool isInDesktopFolder(const wchar_t* path)
{
    if (!path || !*path)
        return false;
    // Windows shows the user's own and the common desktop folder as one desktop, so either counts.
    return hasPathPrefix(CSIDL_DESKTOPDIRECTORY, path) || hasPathPrefix(CSIDL_COMMON_DESKTOPDIRECTORY, path);
}

bool ensureFolder(const wchar_t* path)
{
    if (!path || !*path)
        return false;
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Makes only the last folder of the path; a missing parent is logged and gives false.
    if (CreateDirectoryW(path, nullptr))
        return true;
    const DWORD error = GetLastError();
    // Something else may have created the name since the first check, and a file there still gives
    // false.
    if (error == ERROR_ALREADY_EXISTS) {
        const DWORD now = GetFileAttributesW(path);
        return now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY);
    }
    CErrLog::Write(DeskLogSource, __LINE__, error, L"CreateDirectory");
    return false;
}

std::wstring updaterPath() { return GlobalPath::getProgramFolder() + L"\\upgrader.exe"; }
