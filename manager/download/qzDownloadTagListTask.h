#pragma once
// The server's tag cloud, on a thread of its own; only one is ever queued or running.
#include "manager/download/qzCommonDownloadTask.h"

class qzLibrary;

class qzDownloadTagListTask : public qzCommonDownloadTask
{
public:
    // The library (borrowed; it outlives the download manager) holds the tag widgets looked up on the
    // worker. The address comes from the server setting.
    explicit qzDownloadTagListTask(qzLibrary& library);

    static int taskType();
    int getTaskType() override { return taskType(); }
    bool isPooled() override { return false; }
    // Never retried; posts qzEVT_SHOW_TAG_LIST.
    void onResult(bool ok, qzNetwork* network, bool* retry) override;
    bool isSameAs(qzIDownloadTask* other) override { return other && other->getTaskType() == taskType(); }

    void setEventId(int id) { m_eventId = id; }
    int getEventId() const { return m_eventId; }

protected:
    ~qzDownloadTagListTask() override {}

private:
    int m_eventId = -1;
    qzLibrary& m_library;
};
