/*
 * Turns the server's tag cloud reply into an event that carries the tags, each paired with the id
 * of its local widget. The event is posted on failure as well, with success false, so whoever
 * waits for it gets an answer.
 */
#include "manager/download/qzDownloadTagListTask.h"
#include "manager/data/ManagerEventSink.h"
#include "manager/data/ManagerLog.h"
#include "manager/data/qzShowTagListEvent.h"
#include "share/CCfgFile.h"
#include "share/AutoCleanComInterface.h"
#include "share/qzIGroup.h"
#include "share/qzLibrary.h"
#include "share/qzNetwork.h"

qzDownloadTagListTask::qzDownloadTagListTask(qzLibrary& library)
    : m_library(library)
{
    setURL(CCfgFile::serverUrl("/tagCloud"));
}

int qzDownloadTagListTask::taskType()
{
    static const int type = wxNewEventType();
    return type;
}

void qzDownloadTagListTask::onResult(bool ok, qzNetwork* network, bool*)
{
    qzShowTagListEvent* event = new qzShowTagListEvent(qzEVT_SHOW_TAG_LIST, m_eventId);
    if (ok) {
        // A reference, so the parser fills the event's own list.
        qzTagRecordList& tags = *event->getTagList();
        ok = parseTagListReply(network->getBody(), defaultTagSearchAddress(), tags);
        if (!ok)
            QZ_MANAGER_LOG("the tag cloud from " + getURL() + " is malformed");
        AutoCleanComInterface<qzIGroup> tagGroup(m_library.getSystemWidgetGroup(ESWGT_TAGS));
        // Runs on the worker, before the event is posted. Without a tag group each local id is 0.
        for (_qzTagWidgetDataRecord& tag : tags)
            tag.localWidgetID = tagGroup ? tagGroup->findWidgetIDByServerID(tag.id) : 0;
    }
    event->setSuccess(ok);
    ManagerEventSink::post(event);
}
