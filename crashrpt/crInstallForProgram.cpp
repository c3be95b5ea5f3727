/*
 * Fills in the installation record for a program and puts its own callback in front of the
 * program's. When a report is made, that callback first attaches the current log file and then
 * lets the program's callback decide whether the report stays.
 */
#include "crashrpt/crInstallForProgram.h"

#include "share/CCfgFile.h"
#include "share/Utf8StringRet.h"
#include "share/GlobalPath.h"

namespace {

// Set before the reporter is installed and read only while a report is made.
CrLogFileName g_logFile = nullptr;
PFNCRASHCALLBACK g_onCrash = nullptr;

BOOL CALLBACK attachLogThenAskProgram(LPVOID reserved)
{
    const std::wstring logFile = g_logFile ? g_logFile() : std::wstring();
    // This runs inside the report's callback, on the same thread, so the file goes into this
    // report's folder and not into every later one.
    if (!logFile.empty())
        crAddFileW(logFile.c_str(), L"ErrorLogFile");
    // Without a program callback, TRUE keeps the report.
    return g_onCrash ? g_onCrash(reserved) : TRUE;
}

} // namespace

int crInstallForProgram(const wchar_t* appName, const wchar_t* appVersion, CrLogFileName logFile,
                        PFNCRASHCALLBACK onCrash)
{
    g_logFile = logFile;
    g_onCrash = onCrash;
    const std::wstring reportFolder = GlobalPath::getPathW(EGP_ERROR_REPORTS);
    const std::wstring url = convertUtf8ToWstring(CCfgFile::serverUrl("/CR/"));
    CR_INSTALL_INFOW info = {};
    info.cb = sizeof(info);
    info.pszAppName = appName;
    info.pszAppVersion = appVersion;
    info.pszUrl = url.c_str();
    // Any value but 0 keeps the HTTP upload on; the other transports stay 0 from the initialiser.
    info.uPriorities[CR_HTTP] = 3;
    info.dwFlags = CR_INST_NO_GUI | CR_INST_HTTP_BINARY_ENCODING;
    info.pszErrorReportSaveDir = reportFolder.c_str();
    info.pfnCrashCallback = &attachLogThenAskProgram;
    return crInstallW(&info);
}
