#pragma once
// The suite's crash reporter: report folders with a minidump, attached files and a short description,
// uploaded over plain HTTP to the configured server. Every call returns 0 on success; otherwise
// crGetLastErrorMsgW gives the reason.
#include <windows.h>

#define CR_HTTP 0
#define CR_SMTP 1
#define CR_SMAPI 2
#define CR_TRANSPORT_COUNT 3

// Accepted for callers; this reporter never shows a window and always uploads binary parts.
#define CR_INST_NO_GUI 0x2000
#define CR_INST_HTTP_BINARY_ENCODING 0x4000

typedef BOOL(CALLBACK* PFNCRASHCALLBACK)(LPVOID reserved);

struct CR_INSTALL_INFOW
{
    WORD cb;                            // sizeof(CR_INSTALL_INFOW)
    LPCWSTR pszAppName;                 // used in the report folder's name (unsafe characters replaced)
    LPCWSTR pszAppVersion;
    LPCWSTR pszUrl;                     // "host[:port]/CR/" or "http://host/CR/"; empty/null: keep reports local
    UINT uPriorities[CR_TRANSPORT_COUNT]; // only CR_HTTP is used; 0 switches the upload off
    DWORD dwFlags;
    LPCWSTR pszErrorReportSaveDir;      // folder of the report folders (created when missing)
    PFNCRASHCALLBACK pfnCrashCallback;  // runs once the report is written, on the thread making it; FALSE removes it
};

struct CR_EXCEPTION_INFO
{
    WORD cb;                            // sizeof(CR_EXCEPTION_INFO)
    PEXCEPTION_POINTERS pexcptrs;       // null when asked for without an exception
    int exctype;                        // 0: structured exception or report asked for
    DWORD code;
    unsigned int fpe_subcode;
    const wchar_t* expression;
    const wchar_t* function;
    const wchar_t* file;
    unsigned int line;
    BOOL bManual;
};

#ifdef _WIN64
#else
static_assert(sizeof(CR_EXCEPTION_INFO) == 40, "callers pass a 40-byte record");
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Installs the unhandled-exception filter and the terminate, pure-call and abort hooks, and starts sending
// reports left from earlier runs in the background.
int __cdecl crInstallW(const CR_INSTALL_INFOW* info);
// Restores the previous filter and hooks; waits up to 20 s for reports asked for to be written, then up to 5 s
// for a running upload. Call it on every way out of a program that asks for reports.
int __cdecl crUninstall();
// Per-thread C runtime signal handlers for a worker thread.
int __cdecl crInstallToCurrentThread();
int __cdecl crUninstallFromCurrentThread();
// Copies the file into the report whose callback runs on this thread, at once, or else into every later report.
int __cdecl crAddFileW(LPCWSTR path, LPCWSTR description);
// Queues a report and returns at once: it is written and uploaded on a thread of its own (at most 8 wait).
// The exception records, when given, are copied.
int __cdecl crGenerateErrorReport(CR_EXCEPTION_INFO* info);
// Copies the last error text (at most size - 1 characters); returns the number of characters copied.
int __cdecl crGetLastErrorMsgW(LPWSTR buffer, UINT size);

#ifdef __cplusplus
}
#endif
