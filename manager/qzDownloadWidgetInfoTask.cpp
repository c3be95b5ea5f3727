/*
 * Tells whether two download tasks are the same request and logs how a widget description request
 * ended; the reply body is only measured.
 */
#include "manager/qzDownloadWidgetInfoTask.h"
#include "manager/ManagerLog.h"
#include "share/CErrLog.h"
#include "share/qzNetwork.h"

qzDownloadWidgetInfoTask::qzDownloadWidgetInfoTask(int widgetDatabaseId) : m_widgetDatabaseId(widgetDatabaseId)
{
}

bool qzDownloadWidgetInfoTask::isSameAs(qzIDownloadTask* other)
{
    // The widget's database ID is not compared, and null is never the same.
    return other && other->getURL() == getURL() && other->getRequestType() == getRequestType();
}

void qzDownloadWidgetInfoTask::onResult(bool ok, qzNetwork* network, bool*)
{
    const std::string outcome = ok ? "widget description received, bytes: " + std::to_string(network->getBody().size())
                                   : "widget description request failed: " + getURL();
    QZ_MANAGER_LOG(outcome);
}
