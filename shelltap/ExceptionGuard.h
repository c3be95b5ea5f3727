#pragma once
// Our code runs inside the shell's window procedures and hooks, where an exception cannot unwind: every entry
// point from Windows catches here, logs with the unit's source name and the exception code, and carries on.
#include <windows.h>

#include "share/CErrLog.h"
#include "shelltap/DeskMessages.h"

// Writing the line can fail as well (no memory left for it): nothing may leave the guard.
inline void logGuardedException(const wchar_t* source) noexcept
{
    try {
        CErrLog::Write(source, __LINE__, DESK_ERR_EXCEPTION, L"exception");
    } catch (...) {
    }
}

template <typename Result, typename Body>
Result guardedCall(const wchar_t* source, Result fallback, Body body)
{
    try {
        return body();
    } catch (...) {
        logGuardedException(source);
    }
    return fallback;
}
