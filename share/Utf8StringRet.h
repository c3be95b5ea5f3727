#pragma once
// UTF-8 text as the library hands it out, and the conversions to and from UTF-16.
#include <string>
#include <vector>

class Utf8StringRet
{
public:
    Utf8StringRet() = default;
    Utf8StringRet(const char* text) : m_text(text ? text : "") {}
    Utf8StringRet(std::string text) : m_text(std::move(text)) {}

    const char* c_str() const { return m_text.c_str(); }
    const std::string& str() const { return m_text; }
    size_t size() const { return m_text.size(); }
    bool empty() const { return m_text.empty(); }

    bool operator==(const Utf8StringRet& other) const { return m_text == other.m_text; }
    bool operator!=(const Utf8StringRet& other) const { return m_text != other.m_text; }
    bool operator==(const char* other) const { return m_text == (other ? other : ""); }
    bool operator!=(const char* other) const { return !(*this == other); }

private:
    std::string m_text;
};

typedef std::vector<Utf8StringRet> Utf8StringRetVector;

// Never throw: an invalid byte sequence becomes U+FFFD, a null pointer an empty string.
std::wstring convertUtf8ToWstring(const char* utf8);
std::wstring convertUtf8ToWstring(const std::string& utf8);
// Unpaired surrogates become U+FFFD.
std::string convertWstringToUtf8(const wchar_t* text);
std::string convertWstringToUtf8(const std::wstring& text);
// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(const char* bytes, size_t length);
