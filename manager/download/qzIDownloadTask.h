#pragma once
// A counted request that the download manager runs; the task handles its own result on the worker thread.
#include <string>

class qzNetwork;

class qzIDownloadTask
{
public:
    qzIDownloadTask() = default;
    qzIDownloadTask(const qzIDownloadTask&) = delete;
    qzIDownloadTask& operator=(const qzIDownloadTask&) = delete;

    virtual int getTaskType() = 0;
    // Pooled tasks are served by the shared workers; the others get a thread of their own.
    virtual bool isPooled() { return true; }
    virtual ~qzIDownloadTask() {}
    virtual long addRef() = 0;
    // The task destroys itself when the count reaches 0.
    virtual long release() = 0;
    // 0 GET, 1 POST.
    virtual int getRequestType() = 0;
    virtual std::string getPostData() = 0;
    // UTF-8.
    virtual std::string getURL() = 0;
    // Worker thread. retry is given only when ok is false; set it to true to ask for another try.
    virtual void onResult(bool ok, qzNetwork* network, bool* retry) = 0;
    virtual bool isSameAs(qzIDownloadTask* other) { (void)other; return false; }

    int getRetryCount() const { return m_retryCount; }
    void incrementRetryCount() { ++m_retryCount; }

private:
    int m_retryCount = 0;
};
