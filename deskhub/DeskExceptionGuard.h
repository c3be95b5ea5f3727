#pragma once
// Where no exception may unwind into the system's frames (window, dialog, timer and hook procedures, thread
// entries): the fault is logged with its own message and reported, and the program goes on.
#include <windows.h>

#include <exception>

#include "share/GuardedCall.h"

// Logs an exception caught where it could not go on (a window procedure, the message loop, a timer or dialog
// procedure, a thread entry) with its own message, or as unknown when null, and reports it; the program goes on.
void reportCaughtException(const wchar_t* source, int line, const std::exception* error);

// Runs work where no exception may unwind into the caller (the system's frames: window, dialog, timer and hook
// procedures, thread entries): a fault is logged and reported, and fallback returned.
template <typename Result, typename Work>
Result callGuarded(const wchar_t* source, int line, Result fallback, Work&& work)
{
    return runCatchingAll(fallback, static_cast<Work&&>(work), [source, line](const std::exception* error) {
        reportCaughtException(source, line, error);
    });
}

// A window or subclass procedure's handling of one message where no exception may unwind: a fault is logged and
// reported, and the message goes to passOn (the default or previous procedure) instead.
template <typename Handle, typename PassOn>
LRESULT handleGuarded(const wchar_t* source, int line, Handle&& handle, PassOn&& passOn)
{
    LRESULT result = 0;
    const bool handled = callGuarded(source, line, false, [&] {
        result = handle();
        return true;
    });
    return handled ? result : passOn();
}
