/*
 * Keeps a short list in one configuration value, its entries separated by semicolons, and computes
 * the hash stored with them. The list is read afresh on each call and written back whole, so
 * nothing is held in memory between calls. Lookup goes by version alone; the hash is recorded but
 * not compared here.
 */
#include "upgrader/RefusedPacks.h"

#include "share/CCfgFile.h"
#include "share/Utf8StringRet.h"
#include "upgrader/HexText.h"

#include <wincrypt.h>

#include <vector>

namespace {

const wchar_t* const kSection = L"UPDATE";
const wchar_t* const kKey = L"RefusedPacks";
// kSha256, declared by the headers only for Vista and later; XP SP3's AES provider has it.
const ALG_ID kSha256 = ALG_CLASS_HASH | ALG_TYPE_ANY | 12;

std::vector<std::wstring> entries()
{
    std::vector<std::wstring> out;
    const std::wstring text = CCfgFile::GetStringValue(kSection, kKey);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L';', start);
        if (end == std::wstring::npos)
            end = text.size();
        // An empty piece between two separators is skipped, so a;;b gives a and b.
        if (end > start)
            out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::wstring versionOf(const std::wstring& entry)
{
    // Without an equals sign find gives npos, and the whole entry counts as the version.
    return entry.substr(0, entry.find(L'='));
}

}  // namespace

bool RefusedPacks::contains(const qzCVersion& version)
{
    const std::wstring wanted = convertUtf8ToWstring(version.getStr());
    for (const std::wstring& entry : entries())
        if (versionOf(entry) == wanted)
            return true;
    return false;
}

void RefusedPacks::remember(const qzCVersion& version, const std::string& sha256)
{
    const std::wstring name = convertUtf8ToWstring(version.getStr());
    std::vector<std::wstring> kept;
    for (const std::wstring& entry : entries())
        if (versionOf(entry) != name)
            kept.push_back(entry);
    // The old entry of this version was left out above, so a version refused again moves to the
    // end of the list.
    kept.push_back(name + L"=" + convertUtf8ToWstring(sha256));
    std::wstring text;
    // The oldest entries fall out first: with 9 entries the loop starts at 1 and writes 8.
    for (size_t i = kept.size() > MaxEntries ? kept.size() - MaxEntries : 0; i < kept.size(); ++i)
        text += (text.empty() ? L"" : L";") + kept[i];
    CCfgFile::WriteValue(kSection, kKey, text.c_str());
}

std::string RefusedPacks::hashOf(HANDLE file)
{
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return std::string();
    HCRYPTHASH hash = 0;
    bool ok = CryptCreateHash(provider, kSha256, 0, 0, &hash) != FALSE;
    LARGE_INTEGER start = {};
    // The handle may have been read before, and the hash must cover the file from its first byte.
    ok = ok && SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
    std::vector<BYTE> buffer(64 * 1024);
    for (DWORD read = 0; ok; ) {
        ok = ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) != FALSE;
        // A successful read of zero bytes is the end of the file and leaves ok true.
        if (!ok || read == 0)
            break;
        ok = CryptHashData(hash, buffer.data(), read, 0) != FALSE;
    }
    BYTE digest[32];
    DWORD size = sizeof(digest);
    ok = ok && CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0) && size == sizeof(digest);
    if (hash)
        CryptDestroyHash(hash);
    CryptReleaseContext(provider, 0);
    if (!ok)
        return std::string();
    return convertWstringToUtf8(hexText(digest, sizeof(digest)));
}
