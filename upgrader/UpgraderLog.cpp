/*
 * Writes log lines with a source prefix; the message is appended after formatting, so percent
 * signs in it stay plain text.
 */
#include "upgrader/UpgraderLog.h"

#include "share/CErrLog.h"
#include "share/Utf8StringRet.h"

void upgraderLog(const char* source, int line, const std::string& message)
{
    CErrLog::Write(qzGetLogString("File msg: %s line: %d - ", source, line) + message);
}

void upgraderLog(const char* source, int line, const std::wstring& message)
{
    upgraderLog(source, line, convertWstringToUtf8(message));
}
