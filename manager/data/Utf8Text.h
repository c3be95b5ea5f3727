#pragma once
// The library's UTF-8 text as the windows show it: share's one conversion, so that a broken byte shows as
// U+FFFD instead of emptying the whole text.
#include <wx/string.h>
#include <string>

#include "share/Utf8StringRet.h"

inline wxString fromUtf8(const std::string& text)
{
    return wxString(convertUtf8ToWstring(text));
}

inline wxString fromUtf8(const Utf8StringRet& text)
{
    return fromUtf8(text.str());
}

inline wxString fromUtf8(const char* text)
{
    return wxString(convertUtf8ToWstring(text));
}
