#pragma once
// What the tests read of a widget's colour filter: the window's colour key as any program reads it, and the
// query of one stored field of a record.
#include <windows.h>

#include <string>

// The colour the window keys transparent; CLR_INVALID when it keys none.
inline COLORREF colourKeyOf(HWND window)
{
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(window, &key, &alpha, &flags) || !(flags & LWA_COLORKEY))
        return CLR_INVALID;
    return key;
}

// "SELECT column FROM table WHERE id = id".
inline std::string fieldQuery(const char* table, const char* column, long long id)
{
    return std::string("SELECT ") + column + " FROM " + table + " WHERE id = " + std::to_string(id);
}
