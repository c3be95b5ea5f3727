/*
 * Hands download tasks to threads and keeps their bookkeeping in a shared qzDownloadTaskLists. A
 * pooled task is queued for the workers, another is listed as running and gets its own thread.
 * When a task is done, the lists post an event to this handler, which takes the task off the
 * running list on the GUI thread. The retry timer moves parked tasks back into the queue.
 */
#include "manager/download/qzDownloadManager.h"
#include "manager/download/qzDownloadTaskLists.h"
#include "manager/download/qzDownloadThreadWorker.h"
#include "manager/download/qzIDownloadTask.h"
#include "manager/data/ManagerLog.h"
#include "share/CErrLog.h"

namespace {
const wxEventType qzEVT_DOWNLOAD_TASK_DONE = wxNewEventType();
// Below normal on wx's 0..100 scale, so downloads do not compete with the GUI.
const unsigned PooledWorkerPriority = 30;

qzDownloadSettings withWorkers(int workerCount)
{
    qzDownloadSettings settings;
    settings.workerCount = workerCount;
    return settings;
}
}

qzDownloadManager::qzDownloadManager(int workerCount) : qzDownloadManager(withWorkers(workerCount))
{
}

qzDownloadManager::qzDownloadManager(const qzDownloadSettings& settings)
    : m_lists(std::make_shared<qzDownloadTaskLists>(settings)), m_retryTimer(this)
{
    // The event target and both handlers are in place before the first worker starts, so that no
    // finished task goes unreported.
    m_lists->setTarget(this, qzEVT_DOWNLOAD_TASK_DONE);
    Connect(qzEVT_DOWNLOAD_TASK_DONE, wxCommandEventHandler(qzDownloadManager::onTaskDone));
    Connect(m_retryTimer.GetId(), wxEVT_TIMER, wxTimerEventHandler(qzDownloadManager::onRetryTimer));
    m_retryTimer.Start(static_cast<int>(settings.retryPeriodMs), wxTIMER_CONTINUOUS);
    startPooledWorkers(settings.workerCount);
}

qzDownloadManager::~qzDownloadManager()
{
    m_retryTimer.Stop();
    // Clears the event target before it waits, so no thread can post to this handler while it is
    // being destroyed.
    m_lists->stopAndJoin();
}

void qzDownloadManager::startPooledWorkers(int count)
{
    for (int i = 0; i < count; ++i) {
        qzDownloadThreadWorker* worker = new qzDownloadThreadWorker(m_lists, nullptr);
        if (!startThread(worker, true)) {
            QZ_MANAGER_LOG("a download worker could not be started");
            delete worker;
            continue;
        }
        // Counts only threads that really run, so it can end up below the number asked for.
        ++m_workerCount;
    }
}

bool qzDownloadManager::startThread(qzDownloadThreadWorker* worker, bool pooled)
{
    if (worker->Create() != wxTHREAD_NO_ERROR)
        return false;
    // Set between Create and Run, so the thread has the low priority from its start.
    if (pooled)
        worker->SetPriority(PooledWorkerPriority);
    return worker->Run() == wxTHREAD_NO_ERROR;
}

void qzDownloadManager::addTask(int position, qzIDownloadTask* task, bool checkDuplicate)
{
    if (!task)
        return;
    // The caller has given up its reference, so a refused task is released here.
    if (task->getURL().empty() || (checkDuplicate && hasTask(task))) {
        task->release();
        return;
    }
    if (task->isPooled()) {
        m_lists->addPending(position, task);
        return;
    }
    // Listed before the thread starts, so that the done event finds the entry however soon it
    // comes. The list takes a reference of its own and leaves the caller's for the thread.
    m_lists->addRunning(task);
    qzDownloadThreadWorker* worker = new qzDownloadThreadWorker(m_lists, task);
    if (startThread(worker, false))
        return;
    // A task whose thread never ran must not stay "running": equal tasks would be refused for good.
    QZ_MANAGER_LOG("the thread of a download task could not be started");
    m_lists->removeRunning(task);
    qzDownloadThreadWorker::reportNotRun(*m_lists, task);
    delete worker;
}

bool qzDownloadManager::hasTask(qzIDownloadTask* task)
{
    return task && m_lists->hasTask(task);
}

size_t qzDownloadManager::getPendingCount()
{
    return m_lists->pendingCount();
}

size_t qzDownloadManager::getParkedCount()
{
    return m_lists->parkedCount();
}

size_t qzDownloadManager::getRunningCount()
{
    return m_lists->runningCount();
}

void qzDownloadManager::onTaskDone(wxCommandEvent& event)
{
    // If the list held the last reference, the task is deleted here, on the GUI thread.
    m_lists->removeRunning(static_cast<qzIDownloadTask*>(event.GetClientData()));
}

void qzDownloadManager::onRetryTimer(wxTimerEvent&)
{
    retryParkedTasks();
}

void qzDownloadManager::retryParkedTasks()
{
    const auto& isOnline = m_lists->settings().isOnline;
    if (isOnline && !isOnline())
        return;
    m_lists->unparkAll();
}
