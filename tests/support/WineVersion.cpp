/*
 * Writes the Version value under the program's own AppDefaults key for the current user, and
 * deletes that key again at scope end.
 */
#include "WineVersion.h"

#include <windows.h>

namespace qztest {

ScopedWineVersion::ScopedWineVersion(std::wstring programFileName, const std::wstring& version)
    : key_(L"Software\\Wine\\AppDefaults\\" + programFileName) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    // The size is in bytes and includes the terminating zero: "winxp" gives (5 + 1) * 2 = 12.
    applied_ = RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                              DWORD((version.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
}

ScopedWineVersion::~ScopedWineVersion() { RegDeleteKeyW(HKEY_CURRENT_USER, key_.c_str()); }

}  // namespace qztest
