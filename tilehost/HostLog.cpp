/*
 * Puts the source prefix on log texts; hostLogLine only builds the line, while hostLog writes
 * through CErrLog.
 */
#include "tilehost/HostLog.h"

#include "share/CErrLog.h"

std::wstring hostLogLine(const wchar_t* source, int line, const std::wstring& text)
{
    return qzGetLogString(L"File msg: %s line: %d - ", source, line) + text;
}

void hostLog(const wchar_t* source, int line, const std::wstring& text)
{
    CErrLog::Write(source, line, text);
}
