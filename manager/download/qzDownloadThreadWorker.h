#pragma once
// A download thread: a pooled worker serving the pending list, or the thread of one task not pooled.
#include <wx/thread.h>
#include <functional>
#include <memory>

class qzDownloadTaskLists;
class qzIDownloadTask;
class qzNetwork;

class qzDownloadThreadWorker : public wxThread
{
public:
    // ownTask: null for a pooled worker; otherwise the worker takes over the caller's reference.
    qzDownloadThreadWorker(std::shared_ptr<qzDownloadTaskLists> lists, qzIDownloadTask* ownTask);
    ~qzDownloadThreadWorker() override;

    // The task runs once, its request and its result handler guarded; returns whether it asked for another try.
    static bool runTask(qzDownloadTaskLists& lists, qzIDownloadTask* task, qzNetwork& network);
    // The result handler of a task that could not be run.
    static void reportNotRun(qzDownloadTaskLists& lists, qzIDownloadTask* task);

protected:
    ExitCode Entry() override;

private:
    void servePool(qzNetwork& network);
    void serveOwnTask(qzNetwork& network);
    static int sendRequest(qzIDownloadTask* task, qzNetwork& network);
    static bool callResultHandler(qzDownloadTaskLists& lists, qzIDownloadTask* task, bool ok,
                                  qzNetwork& network);
    // Runs one step of a task; an exception out of it is logged and reported, and false returned.
    static bool runGuarded(qzDownloadTaskLists& lists, const char* step, const std::function<void()>& work);

    std::shared_ptr<qzDownloadTaskLists> m_lists;
    qzIDownloadTask* m_ownTask;
};
