#pragma once
// The process's one crash reporter behind the cr* calls.
#include "crashrpt/CrashReportSettings.h"
#include "crashrpt/OnDemandThread.h"
#include "share/ShareEnv.h"

#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <vector>

class qzNetwork;

class CrashReporter
{
public:
    static CrashReporter& instance();

    int install(const CR_INSTALL_INFOW* info);
    // Waits for the reports asked for to be written, then for the uploads, each within its bound.
    int uninstall();
    int installToCurrentThread();
    int uninstallFromCurrentThread();
    int addFile(LPCWSTR path, LPCWSTR description);
    // Queues the report for the report thread and returns at once.
    int generateReport(const CR_EXCEPTION_INFO* info);
    int lastError(LPWSTR buffer, UINT size);

    // The crash path: writes a report on a fresh thread (the crashing stack may be exhausted), tries one
    // upload, and returns when done or after a deadline; without a thread it returns at once, with no report.
    void reportCrash(EXCEPTION_POINTERS* exception, DWORD code, const wchar_t* kind);

    static const DWORD CrashReportWaitMs = 60000;
    static const DWORD CrashUploadTimeoutMs = 5000;
    static const DWORD PendingBatchMs = 30000;
    static const size_t PendingBatchReports = 5;
    static const size_t MaxWaitingReports = 8;
    static constexpr size_t MaxQueuedUploads = 8;
    static const DWORD ReportWaitMs = 20000;
    static const DWORD UninstallWaitMs = 5000;

private:
    // A report asked for, made later from copies of what the caller passed.
    struct AskedReport
    {
        CrashReportSettings settings;
        CrashReportContent content;
        EXCEPTION_RECORD record;
        CONTEXT context;
        EXCEPTION_POINTERS pointers;
    };
    // The report whose callback runs on a thread: files that callback adds go into its folder.
    struct CallbackReport
    {
        DWORD threadId;
        std::wstring folder;
    };

    CrashReporter() = default;
    int failWith(const std::wstring& error);
    static std::unique_ptr<AskedReport> copyRequest(const CR_EXCEPTION_INFO& info);
    std::wstring makeReport(const CrashReportSettings& settings, CrashReportContent& content);
    BOOL runCallback(const CrashReportSettings& settings, const std::wstring& folder);
    void runReports();
    static DWORD WINAPI reportThread(void* self);
    void queueUpload(const std::wstring& folder, DWORD deadlineTick);
    void runUploads();
    static DWORD WINAPI uploadThread(void* self);
    bool waitForThread(const OnDemandThread& thread, DWORD timeoutMs);
    void stopUploads();
    static DWORD WINAPI crashThread(void* context);
    static std::wstring normaliseUrl(LPCWSTR url, const CR_INSTALL_INFOW* info);

    qzshare::StaticLock m_lock;
    bool m_installed = false;
    CrashReportSettings m_settings;
    std::vector<CrashReportFile> m_files;
    std::vector<CallbackReport> m_inCallback;
    std::wstring m_lastError;

    LPTOP_LEVEL_EXCEPTION_FILTER m_previousFilter = nullptr;
    std::terminate_handler m_previousTerminate = nullptr;
    void (*m_previousAbort)(int) = nullptr;
    void* m_previousPurecall = nullptr;

    std::deque<std::unique_ptr<AskedReport>> m_reports;
    OnDemandThread m_reportThread;

    struct QueuedUpload
    {
        std::wstring folder;
        DWORD deadlineTick;  // 0: none
    };
    std::vector<QueuedUpload> m_queue;
    OnDemandThread m_uploadThread;
    qzNetwork* m_network = nullptr;
    volatile LONG m_stopping = 0;
    // Set once uninstall stops waiting for the report thread: from then on the program may be ending.
    volatile LONG m_abandoned = 0;
    volatile LONG m_crashing = 0;
};
