#pragma once
// Entry points called by the system (COM methods, subclass procedures) run their body through these:
// no C++ exception may unwind through the system's frames. A fault is logged with where it happened
// and the caller gets the fault value.
#include <windows.h>

#include "share/GuardedCall.h"

void logComFault(const wchar_t* where, const char* what) noexcept;

template <class R, class F>
R guardCall(const wchar_t* where, R onFault, F&& body) noexcept
{
    return runCatchingAll(onFault, static_cast<F&&>(body), [where](const std::exception* error) {
        logComFault(where, error ? error->what() : "unknown exception");
    });
}

template <class F>
HRESULT guardCom(const wchar_t* where, F&& body) noexcept
{
    return guardCall<HRESULT>(where, E_UNEXPECTED, static_cast<F&&>(body));
}
