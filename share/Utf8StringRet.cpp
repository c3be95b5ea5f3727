/*
 * Converts between UTF-8 and UTF-16 by way of single code points, and checks UTF-8 for validity.
 * Both utf8ToWide and isValidUtf8 rely on decodeOne, which moves the index itself and moves it by
 * at least one byte, so their loops end on malformed input too. The public functions only settle
 * null and length before handing over.
 */
#include "share/Utf8StringRet.h"

#include <cstdint>
#include <cstring>

namespace {

const uint32_t ReplacementChar = 0xFFFD;

// Decodes one code point at text[i]; on a malformed sequence returns U+FFFD and skips one byte.
uint32_t decodeOne(const unsigned char* text, size_t length, size_t& i)
{
    unsigned char lead = text[i];
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int extra;
    uint32_t cp;
    uint32_t minimum;
    // C0 and C1 are left out because they could only start overlong forms, and F5 and above
    // because they would exceed U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1; cp = lead & 0x1F; minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2; cp = lead & 0x0F; minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3; cp = lead & 0x07; minimum = 0x10000;
    } else {
        ++i;
        return ReplacementChar;
    }
    // i + extra is the index of the last byte needed, so a sequence cut off by the end of the text
    // is refused before any read past it.
    if (i + extra >= length) {
        ++i;
        return ReplacementChar;
    }
    for (int k = 1; k <= extra; ++k) {
        unsigned char c = text[i + k];
        if ((c & 0xC0) != 0x80) {
            ++i;
            return ReplacementChar;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    // The minimum catches overlong forms: E0 80 80 decodes to 0, below 0x800. ED A0 80 gives the
    // surrogate 0xD800, and F4 90 80 80 gives 0x110000; both are refused.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return ReplacementChar;
    }
    i += extra + 1;
    return cp;
}

void appendUtf16(std::wstring& out, uint32_t cp)
{
    if (cp >= 0x10000) {
        // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten bits DE00.
        cp -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<wchar_t>(cp));
    }
}

void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::wstring utf8ToWide(const char* text, size_t length)
{
    std::wstring out;
    if (!text)
        return out;
    // Enough for the whole result, since no input byte yields more than one UTF-16 unit.
    out.reserve(length);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length)
        appendUtf16(out, decodeOne(bytes, length, i));
    return out;
}

std::string wideToUtf8(const wchar_t* text, size_t length)
{
    std::string out;
    if (!text)
        return out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint32_t unit = static_cast<uint16_t>(text[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length) {
            uint32_t low = static_cast<uint16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra ++i steps over the
                // low half, which would otherwise be read again as unpaired.
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        appendUtf8(out, (unit >= 0xD800 && unit <= 0xDFFF) ? ReplacementChar : unit);
    }
    return out;
}

} // namespace

std::wstring convertUtf8ToWstring(const char* utf8)
{
    return utf8 ? utf8ToWide(utf8, std::strlen(utf8)) : std::wstring();
}

std::wstring convertUtf8ToWstring(const std::string& utf8)
{
    // Goes by size, so embedded NULs are kept, whereas the pointer overload stops at the first
    // one.
    return utf8ToWide(utf8.data(), utf8.size());
}

std::string convertWstringToUtf8(const wchar_t* text)
{
    return text ? wideToUtf8(text, std::wcslen(text)) : std::string();
}

std::string convertWstringToUtf8(const std::wstring& text)
{
    return wideToUtf8(text.data(), text.size());
}

bool isValidUtf8(const char* bytes, size_t length)
{
    if (!bytes)
        return length == 0;
    const unsigned char* text = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < length) {
        size_t before = i;
        uint32_t cp = decodeOne(text, length, i);
        // A real U+FFFD takes three bytes; a replacement for a bad byte advances by one.
        if (cp == ReplacementChar && i - before == 1)
            return false;
    }
    return true;
}
