/*
 * Connects the manager to CrashRpt. install registers the report settings and crashCallback, which
 * attaches the error log, tells the user and writes a log entry. Errors that were caught can be
 * logged and reported too, through logAndReportCurrentException.
 */
#include "manager/ManagerCrashReporter.h"
#include "crashrpt/CrashRpt.h"
#include "share/CCfgFile.h"
#include "manager/ManagerLog.h"
#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/GlobalPath.h"
#include "share/Utf8StringRet.h"
#include "toolkit/qzException.h"
#include <exception>

namespace {
const DWORD CrashReportedCode = 103;
const DWORD ReportAskedForCode = 1234;
const int CrashTextId = 117;
const int CrashCaptionId = 105;

BOOL CALLBACK crashCallback(LPVOID)
{
    const std::wstring logFile = CErrLog::GetLogFileName();
    crAddFileW(logFile.c_str(), L"ErrorLogFile");
    CShareInfo::ErrMsg(CrashTextId, CrashCaptionId);
    managerLog(__FILE__, __LINE__, std::string(), CrashReportedCode);
    // TRUE lets CrashRpt go on with the report.
    return TRUE;
}
}

bool ManagerCrashReporter::install(std::wstring& error)
{
    const std::wstring reportFolder = convertUtf8ToWstring(GlobalPath::getPath(EGP_ERROR_REPORTS).str());
    const std::wstring host = CCfgFile::GetServerHost();
    // A named local, because info only points at the text: a temporary would be gone before
    // crInstallW reads it.
    const std::wstring url = host.empty() ? std::wstring() : host + L"/CR/";  // no server: reports stay local
    CR_INSTALL_INFOW info = {};
    info.cb = sizeof(info);
    info.pszAppName = L"Orvo widget Manager";
    info.pszAppVersion = L"0,9,5,1735-BETA";
    info.pszUrl = url.c_str();
    info.uPriorities[CR_HTTP] = 3;
    info.dwFlags = CR_INST_NO_GUI | CR_INST_HTTP_BINARY_ENCODING;
    info.pszErrorReportSaveDir = reportFolder.c_str();
    info.pfnCrashCallback = &crashCallback;
    if (crInstallW(&info) == 0)
        return true;
    wchar_t text[1001] = {};
    crGetLastErrorMsgW(text, 1001);
    error = text;
    return false;
}

void ManagerCrashReporter::uninstall()
{
    crUninstall();
}

void ManagerCrashReporter::generateErrorReport()
{
    CR_EXCEPTION_INFO info = {};
    info.cb = sizeof(info);
    info.exctype = 0;
    info.code = ReportAskedForCode;
    crGenerateErrorReport(&info);
}

void ManagerCrashReporter::installOnThread(bool install)
{
    // Acts on the calling thread only, so a thread must make this call itself, both to install and
    // to uninstall.
    if (install)
        crInstallToCurrentThread();
    else
        crUninstallFromCurrentThread();
}

// Call this only from within a catch block: the bare throw raises the current exception again to
// find its type, and with none in flight it would end the program through std::terminate.
void ManagerCrashReporter::logAndReportCurrentException(const char* file, int line)
{
    try {
        throw;
    } catch (const qzException& error) {
        managerLog(file, line, convertWstringToUtf8(error.getMessage()));
    } catch (const std::exception& error) {
        managerLog(file, line, error.what());
    } catch (...) {
        managerLog(file, line, "unknown exception");
    }
    generateErrorReport();
}
