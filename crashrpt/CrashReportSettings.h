#pragma once
// What crInstallW was given, kept as owned strings.
#include <windows.h>
#include <string>
#include <vector>

#include "crashrpt/CrashRpt.h"

struct CrashReportSettings
{
    std::wstring appName;
    std::wstring appVersion;
    std::wstring url;     // "http://host[:port]/path", empty: reports stay local
    std::wstring folder;  // ends in "\\"
    PFNCRASHCALLBACK callback = nullptr;
};

struct CrashReportFile
{
    std::wstring path;
    std::wstring description;
};

// What one report is about.
struct CrashReportContent
{
    EXCEPTION_POINTERS* exception = nullptr;
    DWORD threadId = 0;
    DWORD code = 0;
    std::wstring kind;  // "unhandled exception", "report asked for", ...
    std::vector<CrashReportFile> files;
};
