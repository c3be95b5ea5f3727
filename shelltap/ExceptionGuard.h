#pragma once
// Our code runs inside the shell's window procedures and hooks, where an exception cannot unwind: every entry
// point from Windows catches here, logs with the unit's source name and the exception code, and carries on.
#include <windows.h>

#include "share/CErrLog.h"
#include "share/DeskMessages.h"
#include "share/GuardedCall.h"

// The one line a caught exception leaves, whatever its type.
inline void logGuardedException(const wchar_t* source)
{
    CErrLog::Write(source, __LINE__, DESK_ERR_EXCEPTION, L"exception");
}

template <typename Result, typename Body>
Result guardedCall(const wchar_t* source, Result fallback, Body body)
{
    return runCatchingAll(fallback, body, [source](const std::exception*) { logGuardedException(source); });
}
