#pragma once
// The library's UTF-8 text as the windows show it.
#include <wx/string.h>

#include "share/Utf8StringRet.h"

inline wxString fromUtf8(const Utf8StringRet& text)
{
    return wxString::FromUTF8(text.c_str());
}
