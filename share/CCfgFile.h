#pragma once
// The suite's configuration: a real UTF-16 INI file read and written through the Win32 profile API.
// Nothing is cached: the desktop program and the shell hook library write it from two processes.
#include <string>
#include <vector>

class CCfgFile
{
public:
    // Creates the root folder and the INI (UTF-16LE with BOM), seeds missing keys, keeps WorkstationCount
    // within 1..7 with a name for each workstation and writes the default wallpaper when it is missing.
    // 0 on failure (the caller shows message 123), else 1.
    static int CheckConfigFile();

    // -1 when the key is missing or its value is not a decimal integer.
    static int GetIntValue(const wchar_t* section, const wchar_t* key);
    // Empty when missing.
    static std::wstring GetStringValue(const wchar_t* section, const wchar_t* key);
    static bool WriteValue(const wchar_t* section, const wchar_t* key, int value);
    static bool WriteValue(const wchar_t* section, const wchar_t* key, const wchar_t* value);

    static std::vector<std::wstring> GetKeyNames(const wchar_t* section);
    static bool DeleteKey(const wchar_t* section, const wchar_t* key);
    static bool DeleteSection(const wchar_t* section);

    static std::wstring GetCfgFileFullName();
    // "wallpaper%d.bmp" for 0 <= index <= 6, else empty.
    static std::wstring GetWstWallpaperName(int index);
    static std::wstring GetWstWallpaperFullName(int index);
    static std::wstring GetDefualtWallpaperFullName();
    // SERVER Host: the server's host (and optional port), empty when no server is set.
    static std::wstring GetServerHost();
    // The address of path (starting with "/") on the server of SERVER Host, as UTF-8: "http://" is put
    // before a host written without a scheme, an "http://" or "https://" one is kept (any case), and a
    // trailing "/" is dropped. Empty when no server is set, or the host has another scheme or no name.
    static std::string serverUrl(const char* path);

    static constexpr int MaxWorkstationCount = 7;
};
