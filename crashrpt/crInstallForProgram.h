#pragma once
// The crash reporter set up the one way every program of the suite uses it.
#include "crashrpt/CrashRpt.h"

#include <string>

// Installs the reporter for a program: reports go to the data root's error report folder and are uploaded to
// the configured server's "/CR/" (kept local when no server is set); each report carries the file logFile names
// when the report is made (programs start a fresh log after installing; null or an empty name: none) as
// "ErrorLogFile", then onCrash (may be null) runs and may cancel the report by returning FALSE.
// Call it once at start-up, e.g. crInstallForProgram(L"upgrader", version, &CErrLog::GetLogFileName, &onCrash).
// Returns 0 on success; otherwise crGetLastErrorMsgW gives the reason.
typedef std::wstring (*CrLogFileName)();
int crInstallForProgram(const wchar_t* appName, const wchar_t* appVersion, CrLogFileName logFile,
                        PFNCRASHCALLBACK onCrash = nullptr);
