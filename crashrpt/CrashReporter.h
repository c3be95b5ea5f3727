#pragma once
// The process's one crash reporter behind the cr* calls.
#include "crashrpt/CrashReportSettings.h"
#include "share/ShareEnv.h"

#include <exception>
#include <string>
#include <vector>

class qzNetwork;

class CrashReporter
{
public:
    static CrashReporter& instance();

    int install(const CR_INSTALL_INFOW* info);
    int uninstall();
    int installToCurrentThread();
    int uninstallFromCurrentThread();
    int addFile(LPCWSTR path, LPCWSTR description);
    int generateReport(const CR_EXCEPTION_INFO* info);
    int lastError(LPWSTR buffer, UINT size);

    // The crash path: writes a report on a fresh thread (the crashing stack may be exhausted), tries one
    // upload, and returns when done or after a deadline.
    void reportCrash(EXCEPTION_POINTERS* exception, DWORD code, const wchar_t* kind);

    static const DWORD CrashUploadTimeoutMs = 5000;
    static const DWORD PendingBatchMs = 30000;
    static const size_t PendingBatchReports = 5;
    static const DWORD UninstallWaitMs = 5000;

private:
    CrashReporter() = default;
    int failWith(const std::wstring& error);
    std::wstring makeReport(CrashReportContent& content);
    void queueUpload(const std::wstring& folder, DWORD deadlineTick);
    void runUploads();
    static DWORD WINAPI uploadThread(void* self);
    static DWORD WINAPI crashThread(void* context);
    static std::wstring normaliseUrl(LPCWSTR url, const CR_INSTALL_INFOW* info);

    qzshare::StaticLock m_lock;
    bool m_installed = false;
    CrashReportSettings m_settings;
    std::vector<CrashReportFile> m_files;
    CrashReportContent* m_collecting = nullptr;
    DWORD m_collectingThread = 0;
    std::wstring m_lastError;

    LPTOP_LEVEL_EXCEPTION_FILTER m_previousFilter = nullptr;
    std::terminate_handler m_previousTerminate = nullptr;
    void (*m_previousAbort)(int) = nullptr;
    void* m_previousPurecall = nullptr;

    struct QueuedUpload
    {
        std::wstring folder;
        DWORD deadlineTick;  // 0: none
    };
    std::vector<QueuedUpload> m_queue;
    HANDLE m_uploadThread = nullptr;
    qzNetwork* m_network = nullptr;
    volatile LONG m_stopping = 0;
    volatile LONG m_crashing = 0;
};
