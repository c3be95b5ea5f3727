#pragma once
// Bytes as lower-case hexadecimal text, two digits each.
#include <cstddef>
#include <string>

inline std::wstring hexText(const unsigned char* bytes, size_t size)
{
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring hex;
    hex.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0F];
    }
    return hex;
}
