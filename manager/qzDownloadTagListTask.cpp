/*
 * Handles the reply to a tag cloud request. The reply is parsed into an event's own tag list, each
 * tag is matched to a local widget, and the event is posted to the manager whether the request
 * succeeded or not.
 */
#include "manager/qzDownloadTagListTask.h"
#include "manager/ManagerEventSink.h"
#include "manager/ManagerLog.h"
#include "manager/qzShowTagListEvent.h"
#include "share/CCfgFile.h"
#include "share/AutoCleanComInterface.h"
#include "share/qzIGroup.h"
#include "share/qzLibrary.h"
#include "share/qzNetwork.h"

qzDownloadTagListTask::qzDownloadTagListTask(qzLibrary& library)
    : m_url(CCfgFile::serverUrl("/tagCloud")), m_library(library)
{
}

int qzDownloadTagListTask::taskType()
{
    static const int type = wxNewEventType();
    return type;
}

long qzDownloadTagListTask::addRef()
{
    return InterlockedIncrement(&m_refs);
}

long qzDownloadTagListTask::release()
{
    // The count is kept in a local because no member may be read after the delete.
    const long left = InterlockedDecrement(&m_refs);
    if (left == 0)
        delete this;
    return left;
}

void qzDownloadTagListTask::onResult(bool ok, qzNetwork* network, bool*)
{
    qzShowTagListEvent* event = new qzShowTagListEvent(qzEVT_SHOW_TAG_LIST, m_eventId);
    if (ok) {
        qzTagRecordList& tags = *event->getTagList();
        ok = parseTagListReply(network->getBody(), defaultTagSearchAddress(), tags);
        if (!ok)
            QZ_MANAGER_LOG("the tag cloud from " + m_url + " is malformed");
        AutoCleanComInterface<qzIGroup> tagGroup(m_library.getSystemWidgetGroup(ESWGT_TAGS));
        // A tag gets ID 0 when there is no tag group. After a malformed reply the loop still runs,
        // but the event reports failure.
        for (_qzTagWidgetDataRecord& tag : tags)
            tag.localWidgetID = tagGroup ? tagGroup->findWidgetIDByServerID(tag.id) : 0;
    }
    event->setSuccess(ok);
    ManagerEventSink::post(event);
}
