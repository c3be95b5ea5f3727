#include "crashrpt/CrashReporter.h"

#include "crashrpt/CrashReportFolder.h"
#include "crashrpt/CrashReportUploader.h"
#include "share/CErrLog.h"
#include "share/Utf8StringRet.h"
#include "share/qzNetwork.h"

#include <csignal>
#include <cstdlib>
#include <cwchar>

using namespace qzshare;

namespace {

const DWORD TerminateCode = 0xE0000001;
const DWORD PureCallCode = 0xE0000002;
const DWORD AbortCode = 0xE0000003;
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
    return EXCEPTION_EXECUTE_HANDLER;
}

[[noreturn]] void endAfterReport(DWORD code, const wchar_t* kind)
{
    CrashReporter::instance().reportCrash(nullptr, code, kind);
    TerminateProcess(GetCurrentProcess(), code);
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

int CrashReporter::failWith(const std::wstring& error)
{
    {
        LockGuard guard(m_lock);
        m_lastError = error;
    }
    logLine(__LINE__, error);
    return 1;
}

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
    if (!url || !*url || info->uPriorities[CR_HTTP] == 0)
        return std::wstring();
    std::wstring address = url;
    size_t scheme = address.find(L"://");
    if (scheme == std::wstring::npos)
        address = L"http://" + address;
    else if (_wcsnicmp(address.c_str(), L"http://", 7) != 0)
        return std::wstring();  // reports go over plain HTTP only
    std::wstring rest = address.substr(7);
    if (rest.empty() || rest[0] == L'/')
        return std::wstring();  // no host: reports stay local
    return address;
}

int CrashReporter::install(const CR_INSTALL_INFOW* info)
{
    if (!info || info->cb != sizeof(CR_INSTALL_INFOW))
        return failWith(L"crInstallW: the install record is missing or of the wrong size.");
    if (!info->pszErrorReportSaveDir || !*info->pszErrorReportSaveDir)
        return failWith(L"crInstallW: no report folder was given.");
    std::wstring folder = withTrailingSlash(info->pszErrorReportSaveDir);
    if (!createFolderTree(folder))
        return failWith(L"crInstallW: the report folder could not be created: " + folder);
    if (info->pszUrl && *info->pszUrl && info->uPriorities[CR_HTTP] != 0 &&
        normaliseUrl(info->pszUrl, info).empty())
        logLine(__LINE__, std::wstring(L"Crash reports stay local: not a plain HTTP address with a host: ") + info->pszUrl);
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
        m_stopping = 0;
    }
    m_previousFilter = SetUnhandledExceptionFilter(onUnhandledException);
    m_previousTerminate = std::set_terminate(onTerminate);
    m_previousAbort = signal(SIGABRT, onAbortSignal);
    if (SetPurecallFn setPurecall = findSetPurecall())
        m_previousPurecall = reinterpret_cast<void*>(setPurecall(onPureCall));

    if (!m_settings.url.empty()) {
        DWORD deadline = GetTickCount() + PendingBatchMs;
        std::vector<std::wstring> pending = CrashReportUploader::pendingReports(folder);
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
        // Queued uploads still go within the wait below.
        m_installed = false;
    }
    SetUnhandledExceptionFilter(m_previousFilter);
    std::set_terminate(m_previousTerminate);
    signal(SIGABRT, m_previousAbort ? m_previousAbort : SIG_DFL);
    if (SetPurecallFn setPurecall = findSetPurecall())
        setPurecall(reinterpret_cast<PurecallHandler>(m_previousPurecall));

    HANDLE thread;
    {
        LockGuard guard(m_lock);
        thread = m_uploadThread;
        m_uploadThread = nullptr;
    }
    if (thread) {
        if (WaitForSingleObject(thread, UninstallWaitMs) != WAIT_OBJECT_0) {
            InterlockedExchange(&m_stopping, 1);
            {
                LockGuard guard(m_lock);
                m_queue.clear();
                if (m_network)
                    m_network->abort();
            }
            WaitForSingleObject(thread, 2000);
        }
        CloseHandle(thread);
    }
    LockGuard guard(m_lock);
    m_queue.clear();
    return 0;
}

int CrashReporter::installToCurrentThread()
{
    {
        LockGuard guard(m_lock);
        if (!m_installed)
            return failWith(L"crInstallToCurrentThread: the crash reporter is not installed.");
    }
    signal(SIGFPE, onThreadSignal);
    signal(SIGILL, onThreadSignal);
    signal(SIGSEGV, onThreadSignal);
    return 0;
}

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
    LockGuard guard(m_lock);
    if (!m_installed && !m_collecting) {
        m_lastError = L"crAddFileW: the crash reporter is not installed.";
        return 1;
    }
    // From the crash callback the file belongs to the report being made; otherwise to every later one.
    if (m_collecting && m_collectingThread == GetCurrentThreadId())
        m_collecting->files.push_back(file);
    else
        m_files.push_back(file);
    return 0;
}

std::wstring CrashReporter::makeReport(CrashReportContent& content)
{
    PFNCRASHCALLBACK callback;
    CrashReportSettings settings;
    {
        LockGuard guard(m_lock);
        callback = m_settings.callback;
        content.files = m_files;
        m_collecting = &content;
        m_collectingThread = GetCurrentThreadId();
    }
    BOOL proceed = TRUE;
    if (callback) {
        try {
            proceed = callback(nullptr);
        } catch (...) {
            logLine(__LINE__, L"The crash callback threw; the report goes on.");
        }
    }
    {
        LockGuard guard(m_lock);
        m_collecting = nullptr;
        m_collectingThread = 0;
        settings = m_settings;
    }
    if (!proceed)
        return std::wstring();
    std::wstring folder = CrashReportFolder::write(settings, content);
    if (folder.empty())
        logLine(__LINE__, L"The crash report folder could not be written under " + settings.folder);
    return folder;
}

int CrashReporter::generateReport(const CR_EXCEPTION_INFO* info)
{
    if (!info || info->cb != sizeof(CR_EXCEPTION_INFO))
        return failWith(L"crGenerateErrorReport: the exception record is missing or of the wrong size.");
    {
        LockGuard guard(m_lock);
        if (!m_installed) {
            m_lastError = L"crGenerateErrorReport: the crash reporter is not installed.";
            return 1;
        }
    }
    CrashReportContent content;
    content.exception = info->pexcptrs;
    content.threadId = GetCurrentThreadId();
    content.code = info->code;
    content.kind = L"report asked for";
    std::wstring folder = makeReport(content);
    if (folder.empty())
        return failWith(L"crGenerateErrorReport: no report was written.");
    queueUpload(folder, 0);
    return 0;
}

void CrashReporter::queueUpload(const std::wstring& folder, DWORD deadlineTick)
{
    LockGuard guard(m_lock);
    if (m_settings.url.empty() || !m_installed)
        return;
    m_queue.push_back({folder, deadlineTick});
    if (m_uploadThread && WaitForSingleObject(m_uploadThread, 0) == WAIT_TIMEOUT)
        return;
    if (m_uploadThread)
        CloseHandle(m_uploadThread);
    m_uploadThread = CreateThread(nullptr, 0, uploadThread, this, 0, nullptr);
    if (!m_uploadThread)
        m_lastError = L"The upload thread could not be started.";
}

DWORD WINAPI CrashReporter::uploadThread(void* self)
{
    CrashReporter* reporter = static_cast<CrashReporter*>(self);
    try {
        reporter->runUploads();
    } catch (...) {
        try {
            logLine(__LINE__, L"A crash report upload failed unexpectedly.");
        } catch (...) {  // nothing may leave the thread
        }
    }
    return 0;
}

void CrashReporter::runUploads()
{
    qzNetwork network;
    network.init(false);
    // Cleared before the network goes, also when an upload throws: uninstall may abort it at any time.
    struct NetworkSlot
    {
        CrashReporter& owner;
        ~NetworkSlot()
        {
            LockGuard guard(owner.m_lock);
            owner.m_network = nullptr;
        }
    } slot{*this};
    for (;;) {
        QueuedUpload next;
        CrashReportSettings settings;
        {
            LockGuard guard(m_lock);
            if (m_queue.empty() || m_stopping)
                return;
            next = m_queue.front();
            m_queue.erase(m_queue.begin());
            settings = m_settings;
            m_network = &network;
        }
        DWORD timeout = 30000;
        if (next.deadlineTick != 0) {
            LONG left = static_cast<LONG>(next.deadlineTick - GetTickCount());
            if (left <= 0)
                continue;
            timeout = static_cast<DWORD>(left);
        }
        network.resetResponse();
        network.setTimeouts(timeout < 5000 ? timeout : 5000, timeout);
        CrashReportUploader::upload(settings, next.folder, network);
    }
}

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
        std::wstring folder = self.makeReport(content);
        CrashReportSettings settings;
        {
            LockGuard guard(self.m_lock);
            settings = self.m_settings;
        }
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
    {
        LockGuard guard(m_lock);
        if (!m_installed)
            return;
    }
    CrashContext context{exception, GetCurrentThreadId(), code, kind};
    HANDLE thread = CreateThread(nullptr, 0, crashThread, &context, 0, nullptr);
    if (thread) {
        WaitForSingleObject(thread, 60000);
        CloseHandle(thread);
    } else {
        crashThread(&context);
    }
}
