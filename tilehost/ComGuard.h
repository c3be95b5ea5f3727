#pragma once
// Entry points called by the system (COM methods, subclass procedures) run their body through these:
// no C++ exception may unwind through the system's frames. A fault is logged with where it happened
// and the caller gets the fault value.
#include <windows.h>

#include <exception>

void logComFault(const wchar_t* where, const char* what) noexcept;

template <class R, class F>
R guardCall(const wchar_t* where, R onFault, F&& body) noexcept
{
    try {
        return body();
    } catch (const std::exception& e) {
        logComFault(where, e.what());
    } catch (...) {
        logComFault(where, "unknown exception");
    }
    return onFault;
}

template <class F>
HRESULT guardCom(const wchar_t* where, F&& body) noexcept
{
    return guardCall<HRESULT>(where, E_UNEXPECTED, static_cast<F&&>(body));
}
