// Benchmark: reports asked for one after another, each written completely before the next is asked for.
//   crashrpt_report_bench [count]   (default 10)
// Prints the time of the first report and the mean of the others.
#include "crashrpt/CrashReportFolder.h"
#include "crashrpt/CrashRpt.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

HANDLE g_written = nullptr;

BOOL CALLBACK onReportWritten(LPVOID)
{
    SetEvent(g_written);
    return TRUE;
}

std::wstring freshFolder()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"qzbench-reports-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount());
}

// The milliseconds one report takes until its callback runs, or a negative number when it failed.
double timeOneReport()
{
    CR_EXCEPTION_INFO record = {};
    record.cb = sizeof(record);
    record.code = 1234;
    DWORD start = GetTickCount();
    if (crGenerateErrorReport(&record) != 0 || WaitForSingleObject(g_written, 60000) != WAIT_OBJECT_0)
        return -1;
    return static_cast<double>(GetTickCount() - start);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    int count = argc > 1 ? _wtoi(argv[1]) : 10;
    if (count < 2)
        count = 2;
    g_written = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::wstring folder = freshFolder();
    CR_INSTALL_INFOW info = {};
    info.cb = sizeof(info);
    info.pszAppName = L"bench";
    info.pszAppVersion = L"1";
    info.pszUrl = L"";
    info.dwFlags = CR_INST_NO_GUI;
    info.pszErrorReportSaveDir = folder.c_str();
    info.pfnCrashCallback = onReportWritten;
    if (crInstallW(&info) != 0) {
        wchar_t error[1000];
        crGetLastErrorMsgW(error, 1000);
        fwprintf(stderr, L"crInstallW failed: %ls\n", error);
        return 1;
    }
    double first = timeOneReport();
    double rest = 0;
    for (int i = 1; i < count && first >= 0; ++i) {
        double one = timeOneReport();
        if (one < 0) {
            first = -1;
            break;
        }
        rest += one;
    }
    crUninstall();
    for (const std::wstring& report : CrashReportFolder::listReports(folder + L"\\"))
        CrashReportFolder::removeFolder(report);
    RemoveDirectoryW(folder.c_str());
    if (first < 0) {
        fwprintf(stderr, L"a report was not written within 60 s\n");
        return 1;
    }
    wprintf(L"first report: %.0f ms\n", first);
    wprintf(L"later reports: %.0f ms each (%d)\n", rest / (count - 1), count - 1);
    return 0;
}
