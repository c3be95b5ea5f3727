/*
 * Logs a caught exception's text, or a fixed text when error is null, and then reports it.
 */
#include "deskhub/DeskExceptionGuard.h"

#include "crashrpt/crReportWithoutException.h"
#include "share/CErrLog.h"
#include "toolkit/qzException.h"

void reportCaughtException(const wchar_t* source, int line, const std::exception* error)
{
    CErrLog::Write(source, line, error ? qzExceptionText(*error) : std::wstring(L"unknown exception"));
    crReportWithoutException();
}
