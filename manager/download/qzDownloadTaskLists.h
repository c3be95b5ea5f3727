#pragma once
// The download manager's lists and wake-up, shared with its threads so that a thread still leaving after
// the manager is gone touches only this object. Lock order: the lists' critical section, then the wake mutex.
#include "manager/download/qzDownloadSettings.h"
#include <wx/thread.h>
#include <list>
#include <set>
#include <vector>

class qzIDownloadTask;
class qzNetwork;
class wxEvtHandler;

class qzDownloadTaskLists
{
public:
    explicit qzDownloadTaskLists(const qzDownloadSettings& settings);
    ~qzDownloadTaskLists();
    qzDownloadTaskLists(const qzDownloadTaskLists&) = delete;
    qzDownloadTaskLists& operator=(const qzDownloadTaskLists&) = delete;

    const qzDownloadSettings& settings() const { return m_settings; }

    // Takes over the caller's reference. position -1 or past the end appends; wakes one worker.
    void addPending(int position, qzIDownloadTask* task);
    // Adds a reference for the running list.
    void addRunning(qzIDownloadTask* task);
    // Drops the running list's reference, if the task is there.
    void removeRunning(qzIDownloadTask* task);
    bool hasTask(qzIDownloadTask* task);
    // A pending task with one reference for the worker (and one for the running list); null after a wait
    // or once stopping.
    qzIDownloadTask* getTask();
    // Takes over the worker's reference; released instead once stopping.
    void parkTask(qzIDownloadTask* task);
    // Moves every parked task to the end of the pending list; returns how many.
    int unparkAll();
    // Posts the task-done event to the manager while it lives.
    void postTaskDone(qzIDownloadTask* task);

    size_t pendingCount();
    size_t parkedCount();
    size_t runningCount();

    // A worker's request in flight, so that stopping can abort it.
    void registerNetwork(qzNetwork* network);
    void unregisterNetwork(qzNetwork* network);

    void setTarget(wxEvtHandler* target, int eventType);
    bool isStopping();
    void threadStarted();
    void threadEnded();
    // Stops posting, releases every listed task, aborts requests, wakes all workers and waits (bounded)
    // for the threads to end. Returns whether they all ended.
    bool stopAndJoin();

private:
    void wake(int times);
    static void releaseAll(std::list<qzIDownloadTask*>& tasks);
    static bool contains(const std::list<qzIDownloadTask*>& tasks, qzIDownloadTask* task);

    const qzDownloadSettings m_settings;
    wxCriticalSection m_lock;
    wxMutex m_wakeMutex;
    wxCondition m_wakeCondition;
    wxMutex m_exitMutex;
    wxCondition m_exitCondition;
    std::list<qzIDownloadTask*> m_pending;
    std::list<qzIDownloadTask*> m_parked;
    std::list<qzIDownloadTask*> m_running;
    std::set<qzNetwork*> m_networks;
    wxEvtHandler* m_target = nullptr;
    int m_eventType = 0;
    bool m_stopping = false;
    int m_liveThreads = 0;
};
