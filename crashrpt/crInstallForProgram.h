#pragma once
// The crash reporter set up the one way every program of the suite uses it.
#include "crashrpt/CrashRpt.h"

#include <string>

// Installs the reporter for a program: reports go to the data root's error report folder and are uploaded to
// the configured server's "/CR/" (kept local when no server is set); each report carries logFile (skipped when
// empty) as "ErrorLogFile", then onCrash (may be null) runs and may cancel the report by returning FALSE.
// Call it once at start-up. Returns 0 on success; otherwise crGetLastErrorMsgW gives the reason.
int crInstallForProgram(const wchar_t* appName, const wchar_t* appVersion, const std::wstring& logFile,
                        PFNCRASHCALLBACK onCrash = nullptr);
