/*
 * Makes and removes folders with random names under a given parent. Creation draws a name from the
 * system's random generator and tries again on a collision, up to four times; another kind of
 * failure ends it at once with an empty result. Removal finds the folders by the prefix that
 * creation puts in front, so both must keep using the same one.
 */
#include "upgrader/InstallerFolder.h"

#include "share/ShareEnv.h"
#include "upgrader/HexText.h"

#include <windows.h>
#include <wincrypt.h>

namespace {

const wchar_t* const kRunPrefix = L"run-";

bool randomName(std::wstring& name)
{
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return false;
    // Twelve bytes become 24 hexadecimal digits after the prefix.
    BYTE bytes[12];
    const bool ok = CryptGenRandom(provider, sizeof(bytes), bytes) != FALSE;
    CryptReleaseContext(provider, 0);
    name = kRunPrefix + hexText(bytes, sizeof(bytes));
    return ok;
}

}  // namespace

std::wstring InstallerFolder::create(const std::wstring& parent)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::wstring name;
        if (!randomName(name))
            return std::wstring();
        // Creating it, rather than finding it, is what makes it this run's: a folder prepared by anybody
        // else under the same name makes the creation fail.
        const std::wstring folder = parent + name;
        if (CreateDirectoryW(folder.c_str(), nullptr))
            return folder + L"\\";
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return std::wstring();
    }
    return std::wstring();
}

void InstallerFolder::removeOld(const std::wstring& parent)
{
    for (const std::wstring& name : qzshare::namesInFolder(parent, (std::wstring(kRunPrefix) + L"*").c_str(), true)) {
        const std::wstring folder = parent + name + L"\\";
        for (const std::wstring& file : qzshare::namesInFolder(folder, L"*", false))
            DeleteFileW((folder + file).c_str());
        // Works only on an empty folder, so the files go first; one that could not be deleted
        // keeps its folder for a later call.
        RemoveDirectoryW(folder.c_str());
    }
}
