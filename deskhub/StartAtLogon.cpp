/*
 * Keeps a value under the current user's Run key, so that Windows starts the updater at logon.
 * With `apply` set it is written or deleted according to `enable`; otherwise `enable` is ignored
 * and the stored text is read and compared with the updater's path.
 */
#include "deskhub/StartAtLogon.h"

#include <windows.h>
#include <shlwapi.h>

#include "deskhub/DeskFolders.h"
#include "deskhub/DeskLogSource.h"
#include "share/CErrLog.h"

namespace {

const wchar_t* const RunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t* const RunValueName = L"deskhub";

}  // namespace

bool runValueNamesUpdater(const std::wstring& stored, const std::wstring& updater)
{
    // Older versions wrote the path without quotes; both forms name the updater.
    const std::wstring text = !stored.empty() && stored[0] == L'"' ? stored.substr(1) : stored;
    // Only the leading characters are compared, ignoring case, so a closing quote or arguments
    // after the path make no difference.
    return text.size() >= updater.size() && _wcsnicmp(text.c_str(), updater.c_str(), updater.size()) == 0;
}

bool autoStartAtLogon(bool enable, bool apply)
{
    const std::wstring updater = updaterPath();
    if (apply && enable) {
        const std::wstring quoted = L"\"" + updater + L"\"";
        // The registry counts bytes and includes the NUL: 10 characters need 22 bytes.
        const DWORD bytes = static_cast<DWORD>((quoted.size() + 1) * sizeof(wchar_t));
        const LSTATUS status = SHSetValueW(HKEY_CURRENT_USER, RunKey, RunValueName, REG_SZ, quoted.c_str(), bytes);
        if (status != ERROR_SUCCESS)
            CErrLog::Write(DeskLogSource, __LINE__, status, L"SHSetValueW");
        return status == ERROR_SUCCESS;
    }
    if (apply) {
        const LSTATUS status = SHDeleteValueW(HKEY_CURRENT_USER, RunKey, RunValueName);
        // A value that is already absent counts as deleted.
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    wchar_t stored[260] = {};
    // One character is held back, 518 of 520 bytes, so the zeroed array still ends in a NUL when
    // the value fills it.
    DWORD bytes = sizeof(stored) - sizeof(wchar_t);
    DWORD type = 0;
    if (SHGetValueW(HKEY_CURRENT_USER, RunKey, RunValueName, &type, stored, &bytes) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    return runValueNamesUpdater(stored, updater);
}
