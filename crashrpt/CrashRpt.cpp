/*
 * Forwards the C entry points to the one CrashReporter instance, so calls from different modules
 * or threads share the same installation, attached files and last error text. Results pass through
 * unchanged, while a C++ exception thrown on the way, a failed allocation for instance, is turned
 * into 1.
 */
#include "crashrpt/CrashRpt.h"

#include "crashrpt/CrashReporter.h"

// Each call is an entry point from plain C callers: nothing may escape as a C++ exception.
#define CR_GUARDED(expression)                                                                                        \
    try {                                                                                                             \
        return expression;                                                                                            \
    } catch (...) {                                                                                                   \
        return 1;                                                                                                     \
    }

int __cdecl crInstallW(const CR_INSTALL_INFOW* info) { CR_GUARDED(CrashReporter::instance().install(info)) }
int __cdecl crUninstall() { CR_GUARDED(CrashReporter::instance().uninstall()) }
int __cdecl crInstallToCurrentThread() { CR_GUARDED(CrashReporter::instance().installToCurrentThread()) }
int __cdecl crUninstallFromCurrentThread() { CR_GUARDED(CrashReporter::instance().uninstallFromCurrentThread()) }
int __cdecl crAddFileW(LPCWSTR path, LPCWSTR description)
{
    // The macro expands to a whole try/catch that returns on both paths, so neither a return nor a
    // semicolon follows it.
    CR_GUARDED(CrashReporter::instance().addFile(path, description))
}
// The reporter works later from its own copies, so the caller's record may sit on the stack.
int __cdecl crGenerateErrorReport(CR_EXCEPTION_INFO* info) { CR_GUARDED(CrashReporter::instance().generateReport(info)) }
int __cdecl crGetLastErrorMsgW(LPWSTR buffer, UINT size) { CR_GUARDED(CrashReporter::instance().lastError(buffer, size)) }
