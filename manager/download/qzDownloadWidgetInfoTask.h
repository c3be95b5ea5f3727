#pragma once
// A request for one widget's description. With no library widget behind it (a link) it is not pooled and
// runs on a thread of its own. Equal tasks ask for the same address the same way.
#include "manager/download/qzCommonDownloadTask.h"

class qzDownloadWidgetInfoTask : public qzCommonDownloadTask
{
public:
    explicit qzDownloadWidgetInfoTask(int widgetDatabaseId = 0);

    static int taskType();
    int getTaskType() override { return taskType(); }
    bool isPooled() override { return m_widgetDatabaseId != 0; }
    bool isSameAs(qzIDownloadTask* other) override;
    // Never retried. A failed refresh reports nothing; anything else posts qzEVT_WIDGET_PACK_DOWNLOADED.
    void onResult(bool ok, qzNetwork* network, bool* retry) override;

    int getWidgetDatabaseID() const { return m_widgetDatabaseId; }
    void setWidgetDatabaseID(int id) { m_widgetDatabaseId = id; }
    // The window the result belongs to.
    void setEventId(int id) { m_eventId = id; }
    int getEventId() const { return m_eventId; }

private:
    int m_widgetDatabaseId;
    int m_eventId = -1;
};
