#pragma once
// Entry points called by the system (window, dialog, timer and hook procedures, COM methods, thread entries) run
// their body through runCatchingAll: no exception may unwind through the system's frames. On a fault the
// boundary's own report step runs inside the handler, so std::current_exception still names the fault; it gets the
// std::exception, or null for a fault of another type. The boundary then answers fallback.
#include <exception>

template <typename Report>
void reportGuardedFault(Report& report, const std::exception* error) noexcept
{
    // The report can fail as well (no memory left for a log line): nothing may leave the guard.
    try {
        report(error);
    } catch (...) {
    }
}

template <typename Result, typename Body, typename Report>
Result runCatchingAll(Result fallback, Body&& body, Report&& report) noexcept
{
    try {
        return body();
    } catch (const std::exception& error) {
        reportGuardedFault(report, &error);
    } catch (...) {
        reportGuardedFault(report, nullptr);
    }
    return fallback;
}
