/*
 * Converts text in two passes, first asking the system for the length and then filling a buffer of
 * that size. A failed conversion gives an empty string.
 */
#include "tilehost/HostText.h"

#include <windows.h>

std::wstring utf8ToWide(const std::string& utf8)
{
    if (utf8.empty())
        return std::wstring();
    const int length = static_cast<int>(utf8.size());
    // With an explicit length no terminator is counted: the two UTF-8 bytes of "é" need one wide
    // character.
    int needed = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    if (needed <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(needed) + 1, L'\0');
    int written = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, &wide[0], needed + 1);
    wide.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return wide;
}

std::string wideToUtf8(const std::wstring& wide)
{
    if (wide.empty())
        return std::string();
    const int length = static_cast<int>(wide.size());
    int needed = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return std::string();
    std::string utf8(static_cast<size_t>(needed) + 1, '\0');
    int written = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, &utf8[0], needed + 1, nullptr, nullptr);
    // Cuts off the spare character, or everything when the second pass failed.
    utf8.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return utf8;
}
