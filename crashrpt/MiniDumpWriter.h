#pragma once
// Writes this process's minidump through the system's dump helper, loaded once.
#include "crashrpt/CrashReportSettings.h"

#include <string>

class MiniDumpWriter
{
public:
    // Loads the dump helper and readies it for this process; done once, before any crash, so the crash path
    // neither loads a library nor lets the helper read the symbols of every module (seconds of work under Wine).
    static void prepare();
    // False when the helper is missing or the dump could not be written (no file is left then).
    static bool write(const std::wstring& path, const CrashReportContent& content);
};
