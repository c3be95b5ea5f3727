#include "manager/download/qzDownloadThreadWorker.h"
#include "manager/download/qzDownloadTaskLists.h"
#include "manager/download/qzIDownloadTask.h"
#include "manager/data/ManagerLog.h"
#include "share/CErrLog.h"
#include "share/qzNetwork.h"
#include "toolkit/qzException.h"
#include "share/Utf8StringRet.h"
#include <exception>

namespace {
// A retried task is tried at most this many times in all.
const int MaxTries = 10;
}

qzDownloadThreadWorker::qzDownloadThreadWorker(std::shared_ptr<qzDownloadTaskLists> lists, qzIDownloadTask* ownTask)
    : wxThread(wxTHREAD_DETACHED), m_lists(std::move(lists)), m_ownTask(ownTask)
{
    m_lists->threadStarted();
}

qzDownloadThreadWorker::~qzDownloadThreadWorker()
{
    // Only set when the thread never ran.
    if (m_ownTask)
        m_ownTask->release();
    m_lists->threadEnded();
}

wxThread::ExitCode qzDownloadThreadWorker::Entry()
{
    const qzDownloadSettings& settings = m_lists->settings();
    if (settings.threadHook)
        settings.threadHook(true);
    {
        qzNetwork network;
        network.init(true);
        network.verifyHostname(true);
        network.verifyPeer(true);
        network.setProgress();
        network.setTimeouts(settings.connectTimeoutMs, settings.receiveTimeoutMs);
        m_lists->registerNetwork(&network);
        if (m_ownTask)
            serveOwnTask(network);
        else
            servePool(network);
        m_lists->unregisterNetwork(&network);
    }
    if (settings.threadHook)
        settings.threadHook(false);
    return nullptr;
}

void qzDownloadThreadWorker::servePool(qzNetwork& network)
{
    while (!m_lists->isStopping()) {
        qzIDownloadTask* task = m_lists->getTask();
        if (!task)
            continue;
        const bool retry = runTask(*m_lists, task, network);
        if (retry) {
            task->incrementRetryCount();
            if (task->getRetryCount() < MaxTries) {
                m_lists->parkTask(task);
                m_lists->postTaskDone(task);
                continue;
            }
        }
        m_lists->postTaskDone(task);
        task->release();
    }
}

void qzDownloadThreadWorker::serveOwnTask(qzNetwork& network)
{
    qzIDownloadTask* task = m_ownTask;
    m_ownTask = nullptr;
    runTask(*m_lists, task, network);  // runs once: a retry request is not followed
    m_lists->postTaskDone(task);
    task->release();
}

bool qzDownloadThreadWorker::runTask(qzDownloadTaskLists& lists, qzIDownloadTask* task, qzNetwork& network)
{
    network.resetResponse();
    // Stopping sets its flag before it aborts the requests, so a request begun after this check fails at once.
    if (lists.isStopping())
        return false;
    int status = 0;
    if (!runGuarded(lists, "download request", [&] { status = sendRequest(task, network); }))
        return false;
    // At exit nothing is handled any more: the program the results go to is ending.
    if (lists.isStopping())
        return false;
    return callResultHandler(lists, task, status == 200, network);
}

int qzDownloadThreadWorker::sendRequest(qzIDownloadTask* task, qzNetwork& network)
{
    const std::string url = task->getURL();
    if (task->getRequestType() == 1) {
        const std::string body = task->getPostData();
        return network.httpPost(url.c_str(), &body);
    }
    return network.httpGet(url.c_str());
}

void qzDownloadThreadWorker::reportNotRun(qzDownloadTaskLists& lists, qzIDownloadTask* task)
{
    qzNetwork unused;
    callResultHandler(lists, task, false, unused);
}

bool qzDownloadThreadWorker::callResultHandler(qzDownloadTaskLists& lists, qzIDownloadTask* task, bool ok,
                                               qzNetwork& network)
{
    bool retry = false;
    const bool handled = runGuarded(lists, "download task result handler",
                                    [&] { task->onResult(ok, &network, ok ? nullptr : &retry); });
    return handled && retry;
}

bool qzDownloadThreadWorker::runGuarded(qzDownloadTaskLists& lists, const char* step,
                                        const std::function<void()>& work)
{
    std::string problem;
    try {
        work();
        return true;
    } catch (const qzException& error) {
        problem = convertWstringToUtf8(error.getMessage());
    } catch (const std::exception& error) {
        problem = error.what();
    } catch (...) {
        problem = "unknown exception";
    }
    // Nothing may leave the thread: the worker lives on and the task counts as done, so nothing waits for
    // it for ever.
    QZ_MANAGER_LOG(std::string(step) + " failed: " + problem);
    if (lists.settings().reportException)
        lists.settings().reportException();
    return false;
}
