#include "manager/qzDownloadWidgetInfoTask.h"
#include "share/CErrLog.h"
#include "share/qzNetwork.h"

qzDownloadWidgetInfoTask::qzDownloadWidgetInfoTask(int widgetDatabaseId) : m_widgetDatabaseId(widgetDatabaseId)
{
}

bool qzDownloadWidgetInfoTask::isSameAs(qzIDownloadTask* other)
{
    return other && other->getURL() == getURL() && other->getRequestType() == getRequestType();
}

void qzDownloadWidgetInfoTask::onResult(bool ok, qzNetwork* network, bool*)
{
    const std::string outcome = ok ? "widget description received, bytes: " + std::to_string(network->getBody().size())
                                   : "widget description request failed: " + getURL();
    CErrLog::Write(__FILE__, __LINE__, 0, outcome.c_str());
}
