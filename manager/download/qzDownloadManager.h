#pragma once
// Runs the program's HTTP requests: pooled tasks first in first out on a few workers, each task not
// pooled on a thread of its own, failed tasks parked and put back on a timer while the computer is online.
// GUI thread: construction, addTask, hasTask, the timer, the task-done event and destruction.
#include "manager/download/qzDownloadSettings.h"
#include <wx/event.h>
#include <wx/timer.h>
#include <memory>

class qzDownloadTaskLists;
class qzDownloadThreadWorker;
class qzIDownloadTask;

class qzDownloadManager : public wxEvtHandler
{
public:
    explicit qzDownloadManager(int workerCount);
    explicit qzDownloadManager(const qzDownloadSettings& settings);
    // Stops the threads (bounded wait) and releases every task still listed.
    ~qzDownloadManager() override;

    // Takes over the caller's reference. position -1 or past the end appends, 0 puts it first.
    void addTask(int position, qzIDownloadTask* task, bool checkDuplicate);
    // Whether an equal task is running, pending or parked.
    bool hasTask(qzIDownloadTask* task);

    int getWorkerCount() const { return m_workerCount; }
    size_t getPendingCount();
    size_t getParkedCount();
    size_t getRunningCount();
    // What the retry timer does at each tick.
    void retryParkedTasks();

protected:
    // Creates and runs a thread; false (the thread not started) on failure.
    virtual bool startThread(qzDownloadThreadWorker* worker, bool pooled);

private:
    void startPooledWorkers(int count);
    void onTaskDone(wxCommandEvent& event);
    void onRetryTimer(wxTimerEvent& event);

    std::shared_ptr<qzDownloadTaskLists> m_lists;
    wxTimer m_retryTimer;
    int m_workerCount = 0;
};
