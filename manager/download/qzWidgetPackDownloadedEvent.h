#pragma once
// The result of a widget description request, carried from the download thread to the GUI thread.
#include "manager/download/qzDownloadWidgetInfoTask.h"
#include "manager/data/qzRecommandWidgetData.h"
#include <wx/event.h>
#ifdef __WINDOWS__
#include <wx/msw/winundef.h>
#endif

class qzWidgetPackDownloadedEvent;
wxDECLARE_EVENT(qzEVT_WIDGET_PACK_DOWNLOADED, qzWidgetPackDownloadedEvent);

class qzWidgetPackDownloadedEvent : public wxCommandEvent
{
public:
    qzWidgetPackDownloadedEvent(wxEventType type = qzEVT_WIDGET_PACK_DOWNLOADED, int id = -1);
    wxEvent* Clone() const override { return new qzWidgetPackDownloadedEvent(*this); }

    bool isSuccess() const { return m_success; }
    void setSuccess(bool success) { m_success = success; }
    // Empty when the reply held no widget or failed.
    qzRecommandWidgetDataPtr getWidgetData() const { return m_record; }
    void setWidgetData(const qzRecommandWidgetDataPtr& record) { m_record = record; }
    // A holder with its own reference.
    AutoCleanComInterface<qzDownloadWidgetInfoTask> getTask() const { return m_task; }
    void setTask(qzDownloadWidgetInfoTask* task) { m_task.attach(task, true); }
    int getWidgetDatabaseID() const { return m_widgetDatabaseId; }
    void setWidgetDatabaseID(int id) { m_widgetDatabaseId = id; }

private:
    bool m_success = false;
    qzRecommandWidgetDataPtr m_record;
    AutoCleanComInterface<qzDownloadWidgetInfoTask> m_task;
    int m_widgetDatabaseId = 0;
    wxDECLARE_DYNAMIC_CLASS(qzWidgetPackDownloadedEvent);
};
