/*
 * Keeps the pending, parked and running tasks that the GUI thread and the download threads share.
 * m_lock guards the lists, the open connections, the event target and the stop flag; the wake
 * mutex serves sleeping workers and the exit mutex the count of live threads. Each list entry owns
 * one reference. getTask moves a task from pending to running and removeRunning ends its stay
 * there, while a failed task goes through parkTask and unparkAll back to pending. Where m_lock and
 * the wake mutex are both held, m_lock is taken first.
 */
#include "manager/download/qzDownloadTaskLists.h"
#include "manager/download/qzIDownloadTask.h"
#include "manager/data/ManagerLog.h"
#include "share/CErrLog.h"
#include "share/qzNetwork.h"
#include <wx/event.h>
#include <wx/time.h>

qzDownloadTaskLists::qzDownloadTaskLists(const qzDownloadSettings& settings)
    : m_settings(settings), m_wakeCondition(m_wakeMutex), m_exitCondition(m_exitMutex)
{
}

qzDownloadTaskLists::~qzDownloadTaskLists()
{
    wxCriticalSectionLocker locker(m_lock);
    releaseAll(m_pending);
    releaseAll(m_parked);
    releaseAll(m_running);
}

void qzDownloadTaskLists::releaseAll(std::list<qzIDownloadTask*>& tasks)
{
    for (qzIDownloadTask* task : tasks)
        task->release();
    tasks.clear();
}

bool qzDownloadTaskLists::contains(const std::list<qzIDownloadTask*>& tasks, qzIDownloadTask* task)
{
    for (qzIDownloadTask* listed : tasks)
        if (listed->isSameAs(task))
            return true;
    return false;
}

void qzDownloadTaskLists::addPending(int position, qzIDownloadTask* task)
{
    {
        wxCriticalSectionLocker locker(m_lock);
        if (m_stopping) {
            task->release();
            return;
        }
        auto where = m_pending.end();
        // With three tasks pending, position 1 inserts before the second; -1 or 3 appends.
        if (position >= 0 && static_cast<size_t>(position) < m_pending.size()) {
            where = m_pending.begin();
            std::advance(where, position);
        }
        m_pending.insert(where, task);
    }
    // Signalled after the insertion, so a woken worker finds the task in the list.
    wake(1);
}

void qzDownloadTaskLists::addRunning(qzIDownloadTask* task)
{
    wxCriticalSectionLocker locker(m_lock);
    task->addRef();
    m_running.push_back(task);
}

void qzDownloadTaskLists::removeRunning(qzIDownloadTask* task)
{
    wxCriticalSectionLocker locker(m_lock);
    for (auto it = m_running.begin(); it != m_running.end(); ++it) {
        // Compared by address, not with isSameAs: equal tasks may run side by side when the
        // duplicate check is off, and each must remove only its own entry. A task no longer listed
        // is left untouched.
        if (*it == task) {
            m_running.erase(it);
            task->release();
            return;
        }
    }
}

bool qzDownloadTaskLists::hasTask(qzIDownloadTask* task)
{
    wxCriticalSectionLocker locker(m_lock);
    // All three lists are searched under one lock, so a task on its way from one to another is not
    // missed.
    return contains(m_running, task) || contains(m_pending, task) || contains(m_parked, task);
}

qzIDownloadTask* qzDownloadTaskLists::getTask()
{
    m_lock.Enter();
    if (m_stopping) {
        m_lock.Leave();
        return nullptr;
    }
    if (!m_pending.empty()) {
        qzIDownloadTask* task = m_pending.front();
        m_pending.pop_front();
        // The pending list's reference passes to the worker; this new one belongs to the running
        // list.
        task->addRef();
        m_running.push_back(task);
        m_lock.Leave();
        return task;
    }
    // Taking the wake mutex before leaving the lock keeps a signal from falling between the two.
    m_wakeMutex.Lock();
    m_lock.Leave();
    // Wait lets go of the wake mutex while it sleeps and holds it again on return.
    const wxCondError error = m_wakeCondition.Wait();
    if (error == wxCOND_MISC_ERROR)
        QZ_MANAGER_LOG("wxCOND_MISC_ERROR on wxCondition");
    else if (error == wxCOND_INVALID)
        QZ_MANAGER_LOG("wxCOND_INVALID on wxCondition");
    m_wakeMutex.Unlock();
    // Null after a wake-up does not mean the end: the worker has to check isStopping and call
    // again to get the task.
    return nullptr;
}

// Takes over the caller's reference. The running list has its own, so a task can be parked and
// still listed as running until its done event arrives.
void qzDownloadTaskLists::parkTask(qzIDownloadTask* task)
{
    wxCriticalSectionLocker locker(m_lock);
    if (m_stopping)
        task->release();
    else
        m_parked.push_back(task);
}

int qzDownloadTaskLists::unparkAll()
{
    int moved = 0;
    {
        wxCriticalSectionLocker locker(m_lock);
        // Counted before the splice empties the parked list. The entries move with their
        // references, so no count changes.
        moved = static_cast<int>(m_parked.size());
        m_pending.splice(m_pending.end(), m_parked);
    }
    wake(moved);
    return moved;
}

void qzDownloadTaskLists::wake(int times)
{
    // One signal per task, so two unparked tasks can wake two workers. A signal with no sleeper is
    // lost, but getTask looks at the pending list before it sleeps.
    for (int i = 0; i < times; ++i) {
        wxMutexLocker locker(m_wakeMutex);
        m_wakeCondition.Signal();
    }
}

void qzDownloadTaskLists::postTaskDone(qzIDownloadTask* task)
{
    // Held from the test to the queueing, so stopAndJoin cannot clear the target in between. The
    // event carries a bare pointer; the running list's reference keeps the task alive meanwhile.
    wxCriticalSectionLocker locker(m_lock);
    if (!m_target)
        return;
    wxCommandEvent* done = new wxCommandEvent(m_eventType, 0);
    done->SetClientData(task);
    wxQueueEvent(m_target, done);
}

size_t qzDownloadTaskLists::pendingCount()
{
    wxCriticalSectionLocker locker(m_lock);
    return m_pending.size();
}

size_t qzDownloadTaskLists::parkedCount()
{
    wxCriticalSectionLocker locker(m_lock);
    return m_parked.size();
}

size_t qzDownloadTaskLists::runningCount()
{
    wxCriticalSectionLocker locker(m_lock);
    return m_running.size();
}

void qzDownloadTaskLists::registerNetwork(qzNetwork* network)
{
    wxCriticalSectionLocker locker(m_lock);
    m_networks.insert(network);
    // A connection registered after stopAndJoin has gone through the set would otherwise miss its
    // abort and hold up the exit.
    if (m_stopping)
        network->abort();
}

// Has to happen before the connection is destroyed, since stopAndJoin calls abort on each
// registered pointer.
void qzDownloadTaskLists::unregisterNetwork(qzNetwork* network)
{
    wxCriticalSectionLocker locker(m_lock);
    m_networks.erase(network);
}

void qzDownloadTaskLists::setTarget(wxEvtHandler* target, int eventType)
{
    wxCriticalSectionLocker locker(m_lock);
    m_target = target;
    m_eventType = eventType;
}

bool qzDownloadTaskLists::isStopping()
{
    wxCriticalSectionLocker locker(m_lock);
    return m_stopping;
}

void qzDownloadTaskLists::threadStarted()
{
    wxMutexLocker locker(m_exitMutex);
    ++m_liveThreads;
}

void qzDownloadTaskLists::threadEnded()
{
    wxMutexLocker locker(m_exitMutex);
    --m_liveThreads;
    m_exitCondition.Broadcast();
}

bool qzDownloadTaskLists::stopAndJoin()
{
    {
        wxCriticalSectionLocker locker(m_lock);
        // The flag is set before the broadcast below, so that woken workers see it. Aborting the
        // connections ends requests that would otherwise block their threads.
        m_stopping = true;
        m_target = nullptr;
        releaseAll(m_pending);
        releaseAll(m_parked);
        releaseAll(m_running);
        for (qzNetwork* network : m_networks)
            network->abort();
    }
    {
        wxMutexLocker locker(m_wakeMutex);
        m_wakeCondition.Broadcast();
    }
    const wxLongLong deadline = wxGetLocalTimeMillis() + m_settings.shutdownWaitMs;
    wxMutexLocker locker(m_exitMutex);
    // Each ending thread wakes this loop, which then waits only for the time left: with 5000 ms
    // allowed and 1200 gone, 3800. The wait releases the exit mutex, without which threadEnded
    // could not lower the count.
    while (m_liveThreads > 0) {
        const wxLongLong left = deadline - wxGetLocalTimeMillis();
        if (left <= 0)
            break;
        m_exitCondition.WaitTimeout(static_cast<unsigned long>(left.GetValue()));
    }
    if (m_liveThreads > 0)
        QZ_MANAGER_LOG("download threads still running at exit");
    return m_liveThreads == 0;
}
