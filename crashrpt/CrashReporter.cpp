/*
 * Hooks the process's crash paths, turns crashes and requested reports into folders and sends
 * them. A crash goes through reportCrash to a fresh thread that writes, calls back and uploads by
 * itself. A requested report is copied into a queue, written by the report thread and handed to
 * the upload thread's queue; both ways share makeReport. m_lock guards the settings, the queues,
 * the file list and the network pointer, and is released while files are written, the callback
 * runs or a thread is waited for. Reports need a prior install, and uninstall gives the two
 * threads limited time to finish.
 */
#include "crashrpt/CrashReporter.h"

#include "crashrpt/CrashReportAddress.h"
#include "crashrpt/CrashReportFolder.h"
#include "crashrpt/CrashReportUploader.h"
#include "crashrpt/MiniDumpWriter.h"
#include "share/CErrLog.h"
#include "share/Utf8StringRet.h"
#include "share/qzNetwork.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cwchar>

using namespace qzshare;

namespace {

// These values appear as the code in the description and as the exit code of the process.
const DWORD TerminateCode = 0xE0000001;
const DWORD PureCallCode = 0xE0000002;
const DWORD AbortCode = 0xE0000003;
// A base to which the signal number is added, so values above it are taken: SIGSEGV, number 11,
// gives 0xE000000F. A new code placed above it could collide with a signal.
const DWORD SignalCode = 0xE0000004;

typedef void(__cdecl* PurecallHandler)();
typedef PurecallHandler(__cdecl* SetPurecallFn)(PurecallHandler);

void logLine(int line, const std::wstring& text)
{
    CErrLog::Write(qzGetLogString(L"File msg: %s line: %d - ", L".\\CrashReporter", line) + text);
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception)
{
    CrashReporter::instance().reportCrash(exception, 0, L"unhandled exception");
    // Tells Windows that the exception is handled, so the process ends without the system's own
    // error dialog.
    return EXCEPTION_EXECUTE_HANDLER;
}

// For failures that arrive without exception records. TerminateProcess ends the process without
// running static destructors or DLL detach code, which might fail again in the broken state.
[[noreturn]] void endAfterReport(DWORD code, const wchar_t* kind)
{
    CrashReporter::instance().reportCrash(nullptr, code, kind);
    TerminateProcess(GetCurrentProcess(), code);
    // Reached only if TerminateProcess returns; it keeps the promise that this function does not.
    ExitProcess(code);
}

void onTerminate()
{
    endAfterReport(TerminateCode, L"terminate called");
}

void __cdecl onPureCall()
{
    endAfterReport(PureCallCode, L"pure virtual call");
}

void __cdecl onAbortSignal(int)
{
    endAfterReport(AbortCode, L"abort");
}

void __cdecl onThreadSignal(int number)
{
    endAfterReport(SignalCode + static_cast<DWORD>(number), L"signal");
}

// The handler setter is looked up at run time in a C runtime that is already loaded;
// GetModuleHandleW loads nothing. When neither runtime offers it the result is null and pure
// virtual calls stay unhooked.
SetPurecallFn findSetPurecall()
{
    for (const wchar_t* runtime : {L"msvcrt.dll", L"ucrtbase.dll"}) {
        HMODULE module = GetModuleHandleW(runtime);
        FARPROC proc = module ? GetProcAddress(module, "_set_purecall_handler") : nullptr;
        if (proc)
            return reinterpret_cast<SetPurecallFn>(reinterpret_cast<void (*)()>(proc));
    }
    return nullptr;
}

// Passed by address from the stack of the crashing thread. The crash thread copies the fields, but
// exception still points to the records of the fault itself.
struct CrashContext
{
    EXCEPTION_POINTERS* exception;
    DWORD threadId;
    DWORD code;
    const wchar_t* kind;
};

} // namespace

CrashReporter& CrashReporter::instance()
{
    // Never destroyed: a crash during static destruction must still find it.
    static CrashReporter* reporter = new CrashReporter();
    return *reporter;
}

// Stores the message for lastError, logs it after the lock is released and returns 1, so callers
// can return its result directly.
int CrashReporter::failWith(const std::wstring& error)
{
    {
        LockGuard guard(m_lock);
        m_lastError = error;
    }
    logLine(__LINE__, error);
    return 1;
}

// size counts characters including the terminating null. A message of 25 characters with size 10
// is cut to 9, and 9 is returned.
int CrashReporter::lastError(LPWSTR buffer, UINT size)
{
    if (!buffer || size == 0)
        return 0;
    LockGuard guard(m_lock);
    size_t count = m_lastError.size() < size - 1 ? m_lastError.size() : size - 1;
    wmemcpy(buffer, m_lastError.c_str(), count);
    buffer[count] = 0;
    return static_cast<int>(count);
}

std::wstring CrashReporter::normaliseUrl(LPCWSTR url, const CR_INSTALL_INFOW* info)
{
    // An HTTP priority of 0 switches uploading off. info is not checked here, so a caller that
    // passes an address must pass a record too.
    if (!url || !*url || info->uPriorities[CR_HTTP] == 0)
        return std::wstring();
    return CrashReportAddress::normalise(url);
}

int CrashReporter::install(const CR_INSTALL_INFOW* info)
{
    // The checks up to the folder creation come before uninstall, so a rejected call leaves an
    // earlier installation working.
    if (!info || info->cb != sizeof(CR_INSTALL_INFOW))
        return failWith(L"crInstallW: the install record is missing or of the wrong size.");
    if (!info->pszErrorReportSaveDir || !*info->pszErrorReportSaveDir)
        return failWith(L"crInstallW: no report folder was given.");
    std::wstring folder = withTrailingSlash(info->pszErrorReportSaveDir);
    if (!createFolderTree(folder))
        return failWith(L"crInstallW: the report folder could not be created: " + folder);
    CrashReportFolder::removeUnfinished(folder);
    if (info->pszUrl && *info->pszUrl && info->uPriorities[CR_HTTP] != 0 &&
        normaliseUrl(info->pszUrl, info).empty())
        logLine(__LINE__, std::wstring(L"Crash reports stay local: not an HTTP or HTTPS address with a host: ") + info->pszUrl);
    // An earlier installation must be undone first. Otherwise the handlers saved below as the
    // previous ones would be this reporter's own, and uninstall would put them back.
    uninstall();
    {
        LockGuard guard(m_lock);
        m_settings.appName = info->pszAppName ? info->pszAppName : L"app";
        m_settings.appVersion = info->pszAppVersion ? info->pszAppVersion : L"";
        m_settings.url = normaliseUrl(info->pszUrl, info);
        m_settings.folder = folder;
        m_settings.callback = info->pfnCrashCallback;
        m_lastError.clear();
        m_installed = true;
        // Clears the flags an earlier uninstall may have set; with m_stopping still 1 the upload
        // thread would end without taking anything from the queue.
        m_stopping = 0;
        m_abandoned = 0;
    }
    MiniDumpWriter::prepare();
    m_previousFilter = SetUnhandledExceptionFilter(onUnhandledException);
    m_previousTerminate = std::set_terminate(onTerminate);
    m_previousAbort = signal(SIGABRT, onAbortSignal);
    if (SetPurecallFn setPurecall = findSetPurecall())
        m_previousPurecall = reinterpret_cast<void*>(setPurecall(onPureCall));

    if (!m_settings.url.empty()) {
        // The old reports share one deadline, so a slow server cannot keep this batch going for
        // long after the start.
        DWORD deadline = GetTickCount() + PendingBatchMs;
        std::vector<std::wstring> pending = CrashReportUploader::pendingReports(folder);
        // The list is oldest first, so counting back from its end queues the newest reports first.
        // A tick sum that wraps to exactly 0 becomes 1, because 0 means no deadline to runUploads.
        for (size_t i = 0; i < pending.size() && i < PendingBatchReports; ++i)
            queueUpload(pending[pending.size() - 1 - i], deadline ? deadline : 1);
    }
    return 0;
}

int CrashReporter::uninstall()
{
    {
        LockGuard guard(m_lock);
        if (!m_installed)
            return 0;
    }
    // Reports asked for queue their upload, so they are written first; uploads still queued go within the wait.
    if (!waitForThread(m_reportThread, ReportWaitMs)) {
        // The thread must not go on into the program's exit: it finishes or removes the folder it writes
        // and starts nothing more (no callback, no log line, no upload). A folder left half written when
        // the process ends is removed at a later start.
        InterlockedExchange(&m_abandoned, 1);
        logLine(__LINE__, L"A report asked for is still being written; it is kept only if it is finished.");
    }
    {
        LockGuard guard(m_lock);
        // Checked again because the lock was free during the wait and another thread may have
        // completed an uninstall.
        if (!m_installed)
            return 0;
        m_installed = false;
    }
    SetUnhandledExceptionFilter(m_previousFilter);
    std::set_terminate(m_previousTerminate);
    signal(SIGABRT, m_previousAbort ? m_previousAbort : SIG_DFL);
    if (SetPurecallFn setPurecall = findSetPurecall())
        setPurecall(reinterpret_cast<PurecallHandler>(m_previousPurecall));
    // The upload thread does not look at m_installed, so it can go on emptying its queue during
    // this wait. Only when time runs out are the uploads cut off.
    if (!waitForThread(m_uploadThread, UninstallWaitMs))
        stopUploads();
    LockGuard guard(m_lock);
    m_queue.clear();
    return 0;
}

// Sets the flag before aborting, so that the thread ends at its next pass instead of taking
// another report. The reports dropped from the queue keep their folders and are not marked as
// sent.
void CrashReporter::stopUploads()
{
    InterlockedExchange(&m_stopping, 1);
    {
        LockGuard guard(m_lock);
        m_queue.clear();
        // Aborting under the lock keeps the object alive during the call, since runUploads clears
        // this pointer under the same lock before its network is destroyed.
        if (m_network)
            m_network->abort();
    }
    waitForThread(m_uploadThread, 2000);
}

// Returns true when the thread has ended or there is no handle to wait on, false on timeout.
bool CrashReporter::waitForThread(const OnDemandThread& thread, DWORD timeoutMs)
{
    HANDLE handle;
    {
        LockGuard guard(m_lock);
        // A private duplicate stays valid if the member's own handle is closed or replaced
        // meanwhile. The wait itself runs without the lock, which the worker needs in order to
        // finish.
        handle = thread.duplicateHandle();
    }
    if (!handle)
        return true;
    bool ended = WaitForSingleObject(handle, timeoutMs) == WAIT_OBJECT_0;
    CloseHandle(handle);
    return ended;
}

int CrashReporter::installToCurrentThread()
{
    {
        LockGuard guard(m_lock);
        if (!m_installed)
            return failWith(L"crInstallToCurrentThread: the crash reporter is not installed.");
    }
    // The Microsoft C runtime keeps the handlers of these three signals per thread, so a thread
    // that wants them has to make this call itself.
    signal(SIGFPE, onThreadSignal);
    signal(SIGILL, onThreadSignal);
    signal(SIGSEGV, onThreadSignal);
    return 0;
}

// Sets the default action for the calling thread and needs no installed reporter, so it also works
// after uninstall.
int CrashReporter::uninstallFromCurrentThread()
{
    signal(SIGFPE, SIG_DFL);
    signal(SIGILL, SIG_DFL);
    signal(SIGSEGV, SIG_DFL);
    return 0;
}

int CrashReporter::addFile(LPCWSTR path, LPCWSTR description)
{
    if (!path || !*path)
        return failWith(L"crAddFileW: no file was given.");
    CrashReportFile file{path, description ? description : L""};
    std::wstring folder;
    {
        LockGuard guard(m_lock);
        // A call made inside the crash callback is recognised by its thread id, so a callback that
        // adds files from another thread is treated as an ordinary caller.
        auto inCallback = std::find_if(m_inCallback.begin(), m_inCallback.end(), [](const CallbackReport& report) {
            return report.threadId == GetCurrentThreadId();
        });
        if (inCallback == m_inCallback.end()) {
            if (!m_installed) {
                m_lastError = L"crAddFileW: the crash reporter is not installed.";
                return 1;
            }
            // Only the path is kept; the contents are copied when a report is written, so a log
            // added early arrives with its latest lines.
            m_files.push_back(file);  // goes into every later report
            return 0;
        }
        folder = inCallback->folder;
    }
    // From the callback the file joins the report already written, at once: the callback may never return.
    if (folder.empty())
        return failWith(L"crAddFileW: the report this file belongs to could not be written.");
    // Runs outside the lock, since copying a file may take a while.
    if (!CrashReportFolder::addFile(folder, file))
        return failWith(L"crAddFileW: the file could not be copied into the report: " + file.path);
    return 0;
}

// Writes the folder, then lets the callback decide. An empty result means there is nothing to
// upload: the write failed or the callback cancelled the report.
std::wstring CrashReporter::makeReport(const CrashReportSettings& settings, CrashReportContent& content)
{
    // Written before the callback runs: a callback that shows a box may outlive the crashing process.
    std::wstring folder = CrashReportFolder::write(settings, content);
    // uninstall has stopped waiting for this report, so the program's callback must not be called
    // any more.
    if (m_abandoned)
        return folder;  // complete, or removed by write(); sent at a later start
    if (folder.empty())
        logLine(__LINE__, L"The crash report folder could not be written under " + settings.folder);
    // The callback runs even when no folder could be written, so the program still learns of the
    // crash.
    if (!runCallback(settings, folder)) {
        if (!folder.empty() && !CrashReportFolder::removeFolder(folder))
            logLine(__LINE__, L"The cancelled crash report could not be removed: " + folder);
        return std::wstring();
    }
    return folder;
}

// Runs on the report thread or the crash thread, not on the thread that failed. No callback, or
// one that throws, counts as consent to go on.
BOOL CrashReporter::runCallback(const CrashReportSettings& settings, const std::wstring& folder)
{
    if (!settings.callback)
        return TRUE;
    const DWORD thread = GetCurrentThreadId();
    {
        LockGuard guard(m_lock);
        // Registers the report so that addFile can find its folder. There can be several entries
        // at once, because a crash may happen while a requested report is in its callback.
        m_inCallback.push_back({thread, folder});
    }
    BOOL proceed = TRUE;
    try {
        // Called without the lock, so the callback may itself call into the reporter, for example
        // to add a file.
        proceed = settings.callback(nullptr);
    } catch (...) {
        logLine(__LINE__, L"The crash callback threw; the report goes on.");
    }
    LockGuard guard(m_lock);
    m_inCallback.erase(std::remove_if(m_inCallback.begin(), m_inCallback.end(),
                                      [thread](const CallbackReport& report) { return report.threadId == thread; }),
                       m_inCallback.end());
    return proceed;
}

// Makes a request independent of its caller. The pointers in the result refer to members of the
// same object, so it must stay where it was allocated; passing on the unique_ptr does not move it.
std::unique_ptr<CrashReporter::AskedReport> CrashReporter::copyRequest(const CR_EXCEPTION_INFO& info)
{
    std::unique_ptr<AskedReport> report(new AskedReport());
    report->content.threadId = GetCurrentThreadId();
    report->content.code = info.code;
    report->content.kind = L"report asked for";
    // The caller's records live on its stack, gone by the time the report is made.
    report->pointers = {};
    if (info.pexcptrs && info.pexcptrs->ExceptionRecord) {
        report->record = *info.pexcptrs->ExceptionRecord;
        // The chain to a nested exception would still lead into the caller's stack, so it is cut.
        report->record.ExceptionRecord = nullptr;
        report->pointers.ExceptionRecord = &report->record;
    }
    if (info.pexcptrs && info.pexcptrs->ContextRecord) {
        report->context = *info.pexcptrs->ContextRecord;
        report->pointers.ContextRecord = &report->context;
    }
    // A context without an exception record is not passed on; the report then carries only the
    // code and the thread id.
    if (report->pointers.ExceptionRecord)
        report->content.exception = &report->pointers;
    return report;
}

// Returns 0 once the request is queued, not when it is written. The caller's data is copied before
// the lock is taken.
int CrashReporter::generateReport(const CR_EXCEPTION_INFO* info)
{
    if (!info || info->cb != sizeof(CR_EXCEPTION_INFO))
        return failWith(L"crGenerateErrorReport: the exception record is missing or of the wrong size.");
    std::unique_ptr<AskedReport> report = copyRequest(*info);
    bool full = false;
    bool started = false;
    {
        LockGuard guard(m_lock);
        if (!m_installed) {
            m_lastError = L"crGenerateErrorReport: the crash reporter is not installed.";
            return 1;
        }
        full = m_reports.size() >= MaxWaitingReports;
        if (!full) {
            // Settings and files are fixed at the time of the request, so a later install or
            // addFile does not change a waiting report.
            report->settings = m_settings;
            report->content.files = m_files;
            m_reports.push_back(std::move(report));
            // The request is queued before the thread starts, so the thread finds work at once. If
            // it cannot start, the last entry is still this one, because the lock has been held
            // since the push.
            started = m_reportThread.ensureRunning(reportThread, this);
            if (!started)
                m_reports.pop_back();
        }
    }
    if (full)
        return failWith(L"crGenerateErrorReport: " + std::to_wstring(MaxWaitingReports) +
                        L" reports are still waiting to be written; this one is dropped.");
    if (!started)
        return failWith(L"crGenerateErrorReport: the report thread could not be started.");
    return 0;
}

DWORD WINAPI CrashReporter::reportThread(void* self)
{
    static_cast<CrashReporter*>(self)->runReports();
    return 0;
}

// Writes the waiting reports in order and ends when none is left; the next request starts the
// thread again.
void CrashReporter::runReports()
{
    for (;;) {
        std::unique_ptr<AskedReport> report;
        {
            LockGuard guard(m_lock);
            if (m_reports.empty()) {
                // Marked under the same lock as the empty check, so no request can slip in between
                // and be left without a thread.
                m_reportThread.ending();
                return;
            }
            report = std::move(m_reports.front());
            m_reports.pop_front();
        }
        // Caught inside the loop, so one failing report does not take the waiting ones with it.
        try {
            std::wstring folder = makeReport(report->settings, report->content);
            if (!folder.empty() && !m_abandoned)
                queueUpload(folder, 0);
        } catch (...) {
            try {
                logLine(__LINE__, L"A report asked for failed unexpectedly.");
            } catch (...) {  // nothing may leave the thread
            }
        }
    }
}

// A deadlineTick of 0 means no time limit; otherwise it is a GetTickCount value after which the
// upload is skipped.
void CrashReporter::queueUpload(const std::wstring& folder, DWORD deadlineTick)
{
    {
        LockGuard guard(m_lock);
        if (m_settings.url.empty() || !m_installed)
            return;
        if (m_queue.size() < MaxQueuedUploads) {
            m_queue.push_back({folder, deadlineTick});
            // If the thread cannot start, the entry stays queued and the next call tries again.
            if (!m_uploadThread.ensureRunning(uploadThread, this))
                m_lastError = L"The upload thread could not be started.";
            return;
        }
    }
    // Nothing is lost: a report not marked as sent goes at a later start.
    logLine(__LINE__, std::to_wstring(MaxQueuedUploads) +
                          L" uploads are already waiting; this report stays in its folder for a later start: " + folder);
}

DWORD WINAPI CrashReporter::uploadThread(void* self)
{
    CrashReporter* reporter = static_cast<CrashReporter*>(self);
    try {
        reporter->runUploads();
    } catch (...) {
        try {
            LockGuard guard(reporter->m_lock);
            // runUploads marks its own end only on the normal way out. After an exception it is
            // done here, so that a later queueUpload can start a new thread.
            reporter->m_uploadThread.ending();
        } catch (...) {  // nothing may leave the thread
        }
        try {
            logLine(__LINE__, L"A crash report upload failed unexpectedly.");
        } catch (...) {
        }
    }
    return 0;
}

void CrashReporter::runUploads()
{
    // One object serves the uploads of this thread in turn. It is declared before slot and
    // therefore destroyed after it.
    qzNetwork network;
    network.init(false);
    // Cleared before the network goes, also when an upload throws: uninstall may abort it at any time.
    struct NetworkSlot
    {
        CrashReporter& owner;
        qzNetwork* network;
        ~NetworkSlot()
        {
            LockGuard guard(owner.m_lock);
            if (owner.m_network == network)
                owner.m_network = nullptr;
        }
    } slot{*this, &network};
    for (;;) {
        QueuedUpload next;
        CrashReportSettings settings;
        {
            LockGuard guard(m_lock);
            if (m_queue.empty() || m_stopping) {
                m_uploadThread.ending();
                return;
            }
            next = m_queue.front();
            m_queue.erase(m_queue.begin());
            // A copy, so an install on another thread cannot change the address in the middle of
            // an upload.
            settings = m_settings;
            m_network = &network;
        }
        DWORD timeout = 30000;
        if (next.deadlineTick != 0) {
            // The signed difference stays right when the tick count wraps. With a deadline of 1000
            // and a current tick of 0xFFFFFF00, 1256 ms are left.
            LONG left = static_cast<LONG>(next.deadlineTick - GetTickCount());
            // The time is used up, so the report stays in its folder, unmarked, for a later start.
            if (left <= 0)
                continue;
            timeout = static_cast<DWORD>(left);
        }
        network.resetResponse();
        // Neither value exceeds the time left: 3000 ms left gives 3000 and 3000, while 20000 gives
        // 5000 and 20000.
        network.setTimeouts(timeout < 5000 ? timeout : 5000, timeout);
        CrashReportUploader::upload(settings, next.folder, network);
    }
}

// Does the work of a crash report from start to end, uploading directly instead of queueing
// because the process is about to end. An exception here is swallowed; a folder already complete
// is then picked up at a later start.
DWORD WINAPI CrashReporter::crashThread(void* context)
{
    CrashContext* crash = static_cast<CrashContext*>(context);
    CrashReporter& self = instance();
    try {
        CrashReportContent content;
        content.exception = crash->exception;
        content.threadId = crash->threadId;
        content.code = crash->code;
        content.kind = crash->kind;
        CrashReportSettings settings;
        {
            // If the crashing thread holds this lock, the wait here does not end, and reportCrash
            // gives up when its time limit passes.
            LockGuard guard(self.m_lock);
            if (!self.m_installed)
                return 0;
            settings = self.m_settings;
            content.files = self.m_files;
        }
        std::wstring folder = self.makeReport(settings, content);
        if (!folder.empty() && !settings.url.empty()) {
            qzNetwork network;
            network.init(false);
            network.setTimeouts(CrashUploadTimeoutMs, CrashUploadTimeoutMs);
            CrashReportUploader::upload(settings, folder, network);
        }
    } catch (...) {
    }
    return 0;
}

void CrashReporter::reportCrash(EXCEPTION_POINTERS* exception, DWORD code, const wchar_t* kind)
{
    // One report per process: a second fault while reporting ends it.
    if (InterlockedExchange(&m_crashing, 1) != 0)
        return;
    // The crashing thread may hold the reporter's lock, the heap or the loader lock: all the report needs is
    // done on the thread, which it waits for only up to the bound.
    CrashContext context{exception, GetCurrentThreadId(), code, kind};
    HANDLE thread = CreateThread(nullptr, 0, crashThread, &context, 0, nullptr);
    if (!thread)
        return;
    // After a timeout the caller goes on to end the process. A folder left without its description
    // is removed by removeUnfinished at a later install.
    WaitForSingleObject(thread, CrashReportWaitMs);
    CloseHandle(thread);
}
