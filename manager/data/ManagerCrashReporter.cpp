/*
 * Ties the manager to CrashRpt: install registers the program with its log file and crashCallback,
 * uninstall takes that back, and worker threads add and remove their own handlers through
 * installOnThread. Exceptions that were caught go through logAndReportCurrentException, which
 * writes a log line and then asks for a report without ending the program.
 */
#include "manager/data/ManagerCrashReporter.h"
#include "crashrpt/CrashRpt.h"
#include "crashrpt/crInstallForProgram.h"
#include "manager/data/ManagerLog.h"
#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/Utf8StringRet.h"
#include "toolkit/qzException.h"
#include <exception>

namespace {
const DWORD CrashReportedCode = 103;
const DWORD ReportAskedForCode = 1234;
const int CrashTextId = 117;
const int CrashCaptionId = 105;

// After the install helper attached the log file: the user is told and the report itself is logged.
BOOL CALLBACK crashCallback(LPVOID)
{
    // The message comes first and the log line after it; TRUE lets CrashRpt go on with the report.
    CShareInfo::ErrMsg(CrashTextId, CrashCaptionId);
    managerLog(__FILE__, __LINE__, std::string(), CrashReportedCode);
    return TRUE;
}
}

bool ManagerCrashReporter::install(std::wstring& error)
{
    if (crInstallForProgram(L"Orvo widget Manager", L"0,9,5,1735-BETA", &CErrLog::GetLogFileName,
                            &crashCallback) == 0)
        return true;
    // The zeroed buffer leaves error empty if CrashRpt writes no text.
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
    // The fields not set below stay zero, the exception pointers among them; cb tells CrashRpt
    // which size of the structure it is given.
    CR_EXCEPTION_INFO info = {};
    info.cb = sizeof(info);
    info.exctype = 0;
    info.code = ReportAskedForCode;
    crGenerateErrorReport(&info);
}

void ManagerCrashReporter::installOnThread(bool install)
{
    if (install)
        crInstallToCurrentThread();
    else
        crUninstallFromCurrentThread();
}

void ManagerCrashReporter::logAndReportCurrentException(const char* file, int line)
{
    try {
        // A bare throw raises the exception being handled again, so one function can sort the
        // types for every catch block. With no exception being handled it would end the program
        // through std::terminate.
        throw;
    } catch (const qzException& error) {
        managerLog(file, line, convertWstringToUtf8(error.getMessage()));
    } catch (const std::exception& error) {
        managerLog(file, line, error.what());
    } catch (...) {
        managerLog(file, line, "unknown exception");
    }
    // Stands outside the try block and after the logging, so all three kinds of exception reach it
    // with their line already written.
    generateErrorReport();
}
