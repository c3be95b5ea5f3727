/*
 * Reads and writes the suite's INI file through the Win32 profile API. Values are stored and
 * deleted by way of writeRaw, which checks the names, takes a mutex shared between processes,
 * creates the file when absent and flushes the profile cache. Single values are read by readRaw,
 * which takes no mutex, and GetIntValue then replaces numbers that break a key's rule.
 * CheckConfigFile uses both to fill in missing keys, repair the workstation count and supply the
 * default wallpaper. The wallpaper and server methods build paths and addresses from the folders
 * and the stored host.
 */
#include "share/CCfgFile.h"

#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/GlobalPath.h"
#include "share/ShareEnv.h"
#include "share/Utf8StringRet.h"

#include <climits>
#include <cstring>
#include <cwchar>
#include <map>

using namespace qzshare;

namespace {

const wchar_t* const ConfigFileName = L"qzConfig.ini";
// Passed to the API as the default value, so that an absent key can be told from a key that is
// present but empty.
const wchar_t* const MissingMarker = L"\x01missing\x01";

// The bounds are inclusive and each seed in the tables lies within them, so a seeded key passes
// its own rule when read back.
struct KeyRule
{
    int low;
    int high;
    int seed;
};

// Keys this suite reads as numbers: a missing or out-of-range value reads as the seed.
const std::map<std::wstring, KeyRule>& keyRules(const std::wstring& section)
{
    // Built once on the first call and never changed, so the references and pointers handed out by
    // keyRules and findRule stay valid for the rest of the run.
    static const std::map<std::wstring, KeyRule> workstation = {
        {L"WorkstationCount", {1, CCfgFile::MaxWorkstationCount, 1}},
        {L"RefreshCountOnScroll", {0, 40, 10}},
        {L"RefreshSpeedOnScroll", {0, 20, 10}},
        {L"ScrollEffect", {0, 1, 1}},
        {L"IconSortType", {0, 2, 0}},
        {L"IconAutoArrange", {0, 1, 0}},
        {L"ShrinkWndDragDrop", {0, 1, 0}},
    };
    static const std::map<std::wstring, KeyRule> operTip = {
        {L"DskSetting", {0, 1, 1}},     {L"DskSearch", {0, 1, 1}},       {L"DragSwitch", {0, 1, 1}},
        {L"TransferIcon", {0, 1, 1}},   {L"NotTransferWin", {0, 1, 1}},  {L"ChangeWallpaper", {0, 1, 1}},
        {L"Rename", {0, 1, 1}},         {L"AllOperTipDisplay", {0, 1, 1}},
    };
    static const std::map<std::wstring, KeyRule> none;
    // Section names are compared without case, as the profile API itself does.
    if (_wcsicmp(section.c_str(), L"WORKSTATION") == 0)
        return workstation;
    if (_wcsicmp(section.c_str(), L"OPERTIP") == 0)
        return operTip;
    // An empty table lets callers loop over the result without a special case for sections that
    // have no rules.
    return none;
}

const KeyRule* findRule(const wchar_t* section, const wchar_t* key)
{
    if (!section || !key)
        return nullptr;
    // A scan instead of map::find, because the map orders its keys by case: find would miss
    // "iconsorttype" although the INI API treats it as IconSortType.
    const auto& rules = keyRules(section);
    for (const auto& entry : rules)
        if (_wcsicmp(entry.first.c_str(), key) == 0)
            return &entry.second;
    return nullptr;
}

void logFailure(int line, const std::wstring& text)
{
    CErrLog::Write(qzGetLogString(L"File msg: %s line: %d - ", L".\\CCfgFile", line) + text);
}

// Serialises writers across the desktop program and the shell hook library.
class CfgMutex
{
public:
    CfgMutex()
    {
        m_mutex = CreateMutexW(nullptr, FALSE, CShareInfo::GetKernelObjectName(L"cfg").c_str());
        if (m_mutex) {
            // WAIT_ABANDONED also gives ownership: the earlier holder ended without releasing the
            // mutex. It must count as held, or the destructor would not release it.
            DWORD result = WaitForSingleObject(m_mutex, 5000);
            m_held = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
        }
    }
    ~CfgMutex()
    {
        // Only the owning thread may release a mutex, so a wait that timed out must skip this call
        // and just close the handle.
        if (m_held)
            ReleaseMutex(m_mutex);
        if (m_mutex)
            CloseHandle(m_mutex);
    }

private:
    HANDLE m_mutex = nullptr;
    bool m_held = false;
};

void flushProfileCache(const std::wstring& path)
{
    // With section, key and value all null the API writes nothing and flushes its cached copy of
    // the file. writeRaw calls this while it still has its lock object, so the next writer finds
    // the change on disk.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());
}

// Names the INI format cannot hold: they would be stored as another key (a '=' splits the line, a leading
// ';' makes a comment, a '[' or ']' a section, a line break a new line).
bool isStorableName(const wchar_t* name, bool isSection)
{
    // These two characters matter only at the start of a key; further in, they are ordinary text.
    if (!name || !*name || (!isSection && (*name == L';' || *name == L'[')))
        return false;
    // A section name ends at the first ']' and a key at the first '='. Key "a=b" with value "1"
    // would be read back as key "a" with value "b=1".
    for (const wchar_t* p = name; *p; ++p)
        if (*p == L'\r' || *p == L'\n' || (isSection ? *p == L']' : *p == L'='))
            return false;
    return true;
}

bool isStorableValue(const wchar_t* value)
{
    // Null passes, because writeRaw uses a null value to delete a key. A line break would end the
    // value early and turn its rest into a line of its own.
    for (const wchar_t* p = value; p && *p; ++p)
        if (*p == L'\r' || *p == L'\n')
            return false;
    return true;
}

// Leaves value untouched and returns false when the key is absent, its name cannot be stored, or
// the text is too long. An empty value that is present counts as found.
bool readRaw(const wchar_t* section, const wchar_t* key, std::wstring& value)
{
    std::wstring path = CCfgFile::GetCfgFileFullName();
    if (path.empty() || !isStorableName(section, true) || !isStorableName(key, false))
        return false;
    std::wstring buffer(4096, L'\0');
    DWORD length = GetPrivateProfileStringW(section, key, MissingMarker, &buffer[0], 4096, path.c_str());
    // On truncation the API returns the buffer size less one, here 4095. A value of exactly that
    // length looks the same and is refused too, so the longest readable value has 4094 characters.
    if (length >= buffer.size() - 1) {
        // A cut value (a path, a host) would be a wrong one.
        CErrLog::Write(L"The configuration value [" + std::wstring(section) + L"] " + key +
                       L" is too long to read and is ignored.");
        return false;
    }
    buffer.resize(length);
    if (buffer == MissingMarker)
        return false;
    value = buffer;
    return true;
}

// Strict decimal with optional sign and surrounding blanks; false when not a number or outside int.
bool parseInt(const std::wstring& text, int& value)
{
    // The value is set only on success, so a caller's initial value survives a failed parse.
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    // At least one digit must follow the sign, so "-", "+" and blank text are not numbers.
    if (i >= text.size() || text[i] < L'0' || text[i] > L'9')
        return false;
    long long number = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        number = number * 10 + (text[i] - L'0');
        // Stopping here keeps a long run of digits from overflowing the 64-bit sum. The limit is
        // one above INT_MAX so that "-2147483648" gets through; "2147483648" gets through as well
        // and is refused by the range check after the sign is applied.
        if (number > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    // Whatever is left after the digits and blanks makes the text invalid, so "12px" fails instead
    // of reading as 12.
    if (i != text.size())
        return false;
    number = negative ? -number : number;
    if (number < INT_MIN || number > INT_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}

// CREATE_NEW never empties an existing file. If another process created it between the caller's
// check and this call, that counts as success.
bool createUnicodeFile(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_EXISTS;
    // The byte order mark of little-endian UTF-16. The profile API writes Unicode only to a file
    // that already has it; otherwise it would convert the text to the ANSI code page.
    const unsigned char bom[2] = {0xFF, 0xFE};
    DWORD written = 0;
    BOOL ok = WriteFile(file, bom, 2, &written, nullptr);
    CloseHandle(file);
    return ok && written == 2;
}

// A null value deletes the key, and a null key deletes the whole section; DeleteKey and
// DeleteSection rely on this. The section itself must always be a storable name.
bool writeRaw(const wchar_t* section, const wchar_t* key, const wchar_t* value)
{
    std::wstring path = CCfgFile::GetCfgFileFullName();
    if (path.empty())
        return false;
    if (!isStorableName(section, true) || (key && !isStorableName(key, false)) || !isStorableValue(value)) {
        logFailure(__LINE__, L"Refused to write a name or value the configuration file cannot hold: [" +
                                 std::wstring(section ? section : L"") + L"] " + (key ? key : L""));
        return false;
    }
    CfgMutex lock;
    // A new file starts as UTF-16 so names in any language survive.
    if (!isPlainFile(path) && !createUnicodeFile(path))
        return false;
    BOOL ok = WritePrivateProfileStringW(section, key, value, path.c_str());
    if (!ok)
        logFailure(__LINE__, L"WritePrivateProfileStringW failed, error " + std::to_wstring(GetLastError()));
    flushProfileCache(path);
    return ok != FALSE;
}

void seedIfMissing(const wchar_t* section, const wchar_t* key, const std::wstring& value, bool& ok)
{
    std::wstring existing;
    // The write stands before "&& ok" so that it is still tried after an earlier key has failed,
    // while ok keeps the earlier failure.
    if (!readRaw(section, key, existing))
        ok = writeRaw(section, key, value.c_str()) && ok;
}

// A plain 24-bit bottom-up bitmap: 14-byte file header, 40-byte info header, no colour table.
bool writeDefaultWallpaper(const std::wstring& path)
{
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    // Gives a usable image size even when the screen metrics come back as zero.
    if (width < 320)
        width = 320;
    if (height < 240)
        height = 240;
    // Bitmap rows are padded to a multiple of four bytes. A width of 1366 needs 4098 bytes of
    // pixels, and (4098 + 3) & ~3 gives 4100.
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD imageBytes = rowBytes * static_cast<DWORD>(height);
    BITMAPFILEHEADER fileHeader = {};
    fileHeader.bfType = 0x4D42;
    fileHeader.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    fileHeader.bfSize = fileHeader.bfOffBits + imageBytes;
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(BITMAPINFOHEADER);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = imageBytes;

    // The image is built under a temporary name and moved into place only when complete. A
    // half-written file under the final name would pass the isPlainFile check in CheckConfigFile
    // and never be replaced.
    std::wstring temp = path + L".tmp";
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(file, &fileHeader, sizeof(fileHeader), &written, nullptr) &&
              WriteFile(file, &info, sizeof(info), &written, nullptr);
    // One zeroed row is reused for all rows; the pixel loop does not touch the padding bytes at
    // its end, which therefore stay zero.
    std::string row(rowBytes, '\0');
    for (int y = 0; ok && y < height; ++y) {
        // A calm vertical gradient from dark to lighter blue, stored bottom row first.
        unsigned char level = static_cast<unsigned char>(40 + (y * 80) / height);
        for (int x = 0; x < width; ++x) {
            // Pixels are stored as blue, green, red. The level runs from 40 at the bottom to at
            // most 119 at the top, so blue goes from 100 to 179 and no channel overflows a byte.
            row[x * 3 + 0] = static_cast<char>(level + 60);
            row[x * 3 + 1] = static_cast<char>(level / 2 + 30);
            row[x * 3 + 2] = static_cast<char>(level / 3);
        }
        ok = WriteFile(file, row.data(), rowBytes, &written, nullptr) && written == rowBytes;
    }
    // The handle was opened without sharing, so it must be closed before the file can be moved or
    // deleted.
    CloseHandle(file);
    if (ok)
        ok = MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    if (!ok) {
        DeleteFileW(temp.c_str());
        logFailure(__LINE__, L"Could not write the default wallpaper " + path);
    }
    return ok;
}

} // namespace

std::wstring CCfgFile::GetCfgFileFullName()
{
    // No separator is added, so the folder has to come with its trailing backslash. An empty
    // result means there is no folder, and callers treat it as failure.
    std::wstring root = GlobalPath::getPathW(EGP_ROOT);
    return root.empty() ? std::wstring() : root + ConfigFileName;
}

// Later steps still run after a key could not be written; ok collects the failures for the result.
// Only a missing folder or file ends the check at once.
int CCfgFile::CheckConfigFile()
{
    std::wstring path = GetCfgFileFullName();
    if (path.empty()) {
        logFailure(__LINE__, L"The configuration folder could not be created.");
        return 0;
    }
    bool ok = true;
    {
        // The braces release the mutex before the seeding, where each writeRaw takes it again for
        // its own write.
        CfgMutex lock;
        if (!isPlainFile(path))
            ok = createUnicodeFile(path);
    }
    if (!ok) {
        logFailure(__LINE__, L"The configuration file could not be created: " + path);
        return 0;
    }
    for (const auto& entry : keyRules(L"WORKSTATION"))
        seedIfMissing(L"WORKSTATION", entry.first.c_str(), std::to_wstring(entry.second.seed), ok);
    for (const auto& entry : keyRules(L"OPERTIP"))
        seedIfMissing(L"OPERTIP", entry.first.c_str(), std::to_wstring(entry.second.seed), ok);
    seedIfMissing(L"SERVER", L"Host", L"", ok);

    // A count outside 1..7 is brought to the nearest end, so the names of the first seven stay.
    std::wstring stored;
    readRaw(L"WORKSTATION", L"WorkstationCount", stored);
    int count = 1;
    // Clamps where GetIntValue would fall back to the seed: a stored "9" becomes 7 and "0" becomes
    // 1, while text that is no number gives 1.
    if (parseInt(stored, count))
        count = count < 1 ? 1 : (count > MaxWorkstationCount ? MaxWorkstationCount : count);
    else
        count = 1;
    // Compares the text and not the number, so "03" is also rewritten, as "3".
    if (stored != std::to_wstring(count))
        ok = WriteValue(L"WORKSTATION", L"WorkstationCount", count) && ok;
    // Name keys count from zero: a count of 2 checks "0WorkstationName" and "1WorkstationName".
    // Names beyond the count are left alone.
    for (int i = 0; i < count; ++i) {
        wchar_t key[32];
        swprintf(key, 32, L"%dWorkstationName", i);
        std::wstring name;
        if (!readRaw(L"WORKSTATION", key, name) || name.empty())
            ok = WriteValue(L"WORKSTATION", key, CShareInfo::LoadStr(127).c_str()) && ok;
    }
    std::wstring wallpaper = GetDefualtWallpaperFullName();
    if (wallpaper.empty() || (!isPlainFile(wallpaper) && !writeDefaultWallpaper(wallpaper)))
        ok = false;
    if (!ok)
        logFailure(__LINE__, L"The configuration file check failed.");
    return ok ? 1 : 0;
}

int CCfgFile::GetIntValue(const wchar_t* section, const wchar_t* key)
{
    const KeyRule* rule = findRule(section, key);
    std::wstring text;
    int value = 0;
    // Without a rule the result is -1, which a stored "-1" gives as well, so callers cannot tell
    // the two apart for such keys.
    if (!readRaw(section, key, text) || !parseInt(text, value))
        return rule ? rule->seed : -1;
    if (rule && (value < rule->low || value > rule->high))
        return rule->seed;
    return value;
}

std::wstring CCfgFile::GetStringValue(const wchar_t* section, const wchar_t* key)
{
    std::wstring value;
    return readRaw(section, key, value) ? value : std::wstring();
}

bool CCfgFile::WriteValue(const wchar_t* section, const wchar_t* key, int value)
{
    return WriteValue(section, key, std::to_wstring(value).c_str());
}

bool CCfgFile::WriteValue(const wchar_t* section, const wchar_t* key, const wchar_t* value)
{
    if (!section || !key || !value)
        return false;
    return writeRaw(section, key, value);
}

std::vector<std::wstring> CCfgFile::GetKeyNames(const wchar_t* section)
{
    std::vector<std::wstring> keys;
    std::wstring path = GetCfgFileFullName();
    if (path.empty() || !section)
        return keys;
    std::wstring buffer(32768, L'\0');
    CfgMutex lock;
    // A null key makes the API return all key names of the section, each ended by a null
    // character.
    DWORD length = GetPrivateProfileStringW(section, nullptr, L"", &buffer[0], 32768, path.c_str());
    // For "A", null, "BC", null the loop takes 0..1 as "A", moves on to 2, takes 2..4 as "BC" and
    // stops at 5.
    for (size_t start = 0; start < length;) {
        size_t end = buffer.find(L'\0', start);
        if (end == std::wstring::npos || end == start)
            break;
        keys.push_back(buffer.substr(start, end - start));
        start = end + 1;
    }
    return keys;
}

bool CCfgFile::DeleteKey(const wchar_t* section, const wchar_t* key)
{
    return section && key && writeRaw(section, key, nullptr);
}

bool CCfgFile::DeleteSection(const wchar_t* section)
{
    return section && writeRaw(section, nullptr, nullptr);
}

std::wstring CCfgFile::GetWstWallpaperName(int index)
{
    if (index < 0 || index >= MaxWorkstationCount) {
        logFailure(__LINE__, L"Wallpaper index out of range: " + std::to_wstring(index));
        return std::wstring();
    }
    return L"wallpaper" + std::to_wstring(index) + L".bmp";
}

std::wstring CCfgFile::GetWstWallpaperFullName(int index)
{
    std::wstring name = GetWstWallpaperName(index);
    std::wstring folder = name.empty() ? std::wstring() : GlobalPath::getPathW(EGP_WALLPAPERS);
    return folder.empty() ? std::wstring() : folder + name;
}

std::wstring CCfgFile::GetDefualtWallpaperFullName()
{
    std::wstring folder = GlobalPath::getPathW(EGP_WALLPAPERS);
    return folder.empty() ? std::wstring() : folder + L"default.bmp";
}

std::wstring CCfgFile::GetServerHost()
{
    return GetStringValue(L"SERVER", L"Host");
}

namespace {
bool startsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t length = strlen(prefix);
    return text.size() >= length && _strnicmp(text.c_str(), prefix, length) == 0;
}
}

std::string CCfgFile::serverUrl(const char* path)
{
    std::string host = convertWstringToUtf8(GetServerHost());
    const size_t first = host.find_first_not_of(" \t");
    // Trims blanks at both ends; a host of nothing but blanks becomes empty and ends in an empty
    // result below.
    host = first == std::string::npos ? std::string() : host.substr(first, host.find_last_not_of(" \t") - first + 1);
    std::string scheme = "http://";
    if (host.find("://") != std::string::npos) {
        if (startsWithNoCase(host, "http://"))
            host.erase(0, 7);
        else if (startsWithNoCase(host, "https://")) {
            scheme = "https://";
            host.erase(0, 8);
        } else
            return std::string();
    }
    // Path brings its own leading slash, so the host must not end in one: " srv:81// " with path
    // "/a" ends up as "srv:81/a" after the scheme.
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    // Catches a scheme with nothing behind it, or one followed directly by a slash, where there is
    // no host name.
    if (host.empty() || host[0] == '/')
        return std::string();
    return scheme + host + (path ? path : "");
}
