/*
 * Turns a finished request into an event for the GUI thread: a good reply is parsed into a record,
 * which travels with the task and the outcome.
 */
#include "manager/download/qzDownloadWidgetInfoTask.h"
#include "manager/data/ManagerEventSink.h"
#include "manager/data/ManagerLog.h"
#include "manager/download/qzWidgetPackDownloadedEvent.h"
#include "share/qzNetwork.h"

qzDownloadWidgetInfoTask::qzDownloadWidgetInfoTask(int widgetDatabaseId) : m_widgetDatabaseId(widgetDatabaseId)
{
}

int qzDownloadWidgetInfoTask::taskType()
{
    static const int type = wxNewEventType();
    return type;
}

// Only address and request type count, so tasks for different widgets or windows can be equal.
bool qzDownloadWidgetInfoTask::isSameAs(qzIDownloadTask* other)
{
    return other && other->getURL() == getURL() && other->getRequestType() == getRequestType();
}

void qzDownloadWidgetInfoTask::onResult(bool ok, qzNetwork* network, bool*)
{
    if (!ok && m_widgetDatabaseId != 0)
        return;
    qzWidgetPackDownloadedEvent* event = new qzWidgetPackDownloadedEvent(qzEVT_WIDGET_PACK_DOWNLOADED, m_eventId);
    event->setWidgetDatabaseID(m_widgetDatabaseId);
    event->setTask(this);
    if (ok) {
        qzRecommandWidgetDataPtr record;
        // A reply that arrives but cannot be parsed is posted as a failure even for a task with a
        // widget id, because the silent return above covers only failed requests.
        ok = parseWidgetInfoReply(network->getBody(), record);
        if (!ok)
            QZ_MANAGER_LOG("the widget description from " + getURL() + " is malformed");
        event->setWidgetData(record);
    }
    event->setSuccess(ok);
    ManagerEventSink::post(event);
}
