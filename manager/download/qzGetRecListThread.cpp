/*
 * Runs one blocking request off the GUI thread and posts its outcome as an event. Entry guards
 * fetchAndPost, which fills the list inside the event itself, so the parsed records need no
 * separate hand-over. A failed request or a malformed reply is still posted, with success false.
 */
#include "manager/download/qzGetRecListThread.h"
#include "manager/data/ManagerCrashReporter.h"
#include "manager/data/ManagerEventSink.h"
#include "manager/data/ManagerLog.h"
#include "manager/data/qzShowWidgetListEvent.h"
#include "share/CCfgFile.h"
#include "share/qzNetwork.h"

// A detached wxThread deletes itself when it ends, so the receive timeout has to be set before the
// thread is started.
qzGetRecListThread::qzGetRecListThread(int eventId, qzIGroup* recommendGroup)
    : wxThread(wxTHREAD_DETACHED), m_eventId(eventId), m_recommendGroup(recommendGroup)
{
}

wxThread::ExitCode qzGetRecListThread::Entry()
{
    ManagerCrashReporter::installOnThread(true);
    // Nothing may unwind out of a thread entry.
    try {
        fetchAndPost();
    } catch (...) {
        ManagerCrashReporter::logAndReportCurrentException(__FILE__, __LINE__);
    }
    return nullptr;
}

void qzGetRecListThread::OnExit()
{
    ManagerCrashReporter::installOnThread(false);
}

void qzGetRecListThread::fetchAndPost()
{
    qzNetwork network;
    network.init(true);
    network.verifyHostname(true);
    network.verifyPeer(true);
    network.setProgress();
    network.setTimeouts(15000, m_receiveTimeoutMs);
    const std::string url = CCfgFile::serverUrl("/rec");
    qzShowWidgetListEvent* event = new qzShowWidgetListEvent(qzEVT_SHOW_RECOMMEND_LIST, m_eventId);
    // An empty address skips the request and counts as a failure.
    bool ok = !url.empty() && network.httpGet(url.c_str()) == 200;
    if (ok) {
        qzRecommandWidgetList& list = *event->getWidgetList();
        ok = parseRecommendListReply(network.getBody(), list);
        if (!ok)
            QZ_MANAGER_LOG("the recommendation list from " + url + " is malformed");
        // Links each server record to the widget already in the group; without a group the local
        // id is 0.
        for (_qzRecommandWidgetData& record : list)
            record.localWidgetID = m_recommendGroup ? m_recommendGroup->findWidgetIDByServerID(record.widgetId) : 0;
    }
    event->setSuccess(ok);
    ManagerEventSink::post(event);
}
