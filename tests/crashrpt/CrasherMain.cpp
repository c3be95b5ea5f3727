// crashrpt_crasher <mode> <report folder> <url or ->
//   access: writes to a page without access; throw: lets a C++ exception escape; abort: calls abort();
//   access-blocked: as access, with a callback that never returns (as a box nobody closes);
//   access-cancelled: as access, with a callback that cancels the report;
//   report: asks for a report, waits for its upload at uninstall, exits 0.
#include "crashrpt/CrashRpt.h"
#include "share/CErrLog.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <stdexcept>

namespace {

enum class CallbackEnd { Proceed, Block, Cancel };
CallbackEnd g_callbackEnd = CallbackEnd::Proceed;

BOOL CALLBACK attachLog(LPVOID)
{
    CErrLog::Write(L"crash callback ran");
    crAddFileW(CErrLog::GetLogFileName().c_str(), L"ErrorLogFile");
    if (g_callbackEnd == CallbackEnd::Block)
        Sleep(INFINITE);
    return g_callbackEnd == CallbackEnd::Cancel ? FALSE : TRUE;
}

// A page that may not be touched: a real access violation wherever the low addresses are mapped.
void __attribute__((noinline)) writeToForbiddenPage()
{
    int* volatile target = static_cast<int*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_NOACCESS));
    *target = 42;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4)
        return 100;
    CErrLog::AutoGenRandomFileName(nullptr);
    CErrLog::Write(L"crasher started");
    CR_INSTALL_INFOW info = {};
    info.cb = sizeof(info);
    info.pszAppName = L"OrvoMura Desktop";
    info.pszAppVersion = L"0,9,5,1740-BETA";
    info.pszUrl = wcscmp(argv[3], L"-") == 0 ? L"" : argv[3];
    info.uPriorities[CR_HTTP] = 3;
    info.dwFlags = CR_INST_NO_GUI | CR_INST_HTTP_BINARY_ENCODING;
    info.pszErrorReportSaveDir = argv[2];
    info.pfnCrashCallback = attachLog;
    if (crInstallW(&info) != 0)
        return 101;
    std::wstring mode = argv[1];
    if (mode == L"access-blocked")
        g_callbackEnd = CallbackEnd::Block;
    else if (mode == L"access-cancelled")
        g_callbackEnd = CallbackEnd::Cancel;
    if (mode.compare(0, 6, L"access") == 0)
        writeToForbiddenPage();
    else if (mode == L"throw")
        throw std::runtime_error("escaped");
    else if (mode == L"abort")
        abort();
    else if (mode == L"report") {
        CR_EXCEPTION_INFO record = {};
        record.cb = sizeof(record);
        record.code = 1234;
        if (crGenerateErrorReport(&record) != 0)
            return 102;
        crUninstall();
        return 0;
    }
    return 103;
}
