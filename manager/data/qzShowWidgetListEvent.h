#pragma once
// Two results for the GUI thread: a downloaded thumbnail (picture form, qzEVT_PICTURE_DOWNLOADED) and the
// recommendation list (list form, qzEVT_SHOW_RECOMMEND_LIST). Clones share the record vector.
#include "manager/data/qzRecommandWidgetData.h"
#include <wx/event.h>
#ifdef __WINDOWS__
#include <wx/msw/winundef.h>
#endif
#include <vector>

class qzShowWidgetListEvent;
wxDECLARE_EVENT(qzEVT_PICTURE_DOWNLOADED, qzShowWidgetListEvent);
wxDECLARE_EVENT(qzEVT_SHOW_RECOMMEND_LIST, qzShowWidgetListEvent);

typedef std::vector<_qzRecommandWidgetData> qzRecommandWidgetList;

class qzShowWidgetListEvent : public wxCommandEvent
{
public:
    qzShowWidgetListEvent(wxEventType type = qzEVT_SHOW_RECOMMEND_LIST, int id = -1);
    wxEvent* Clone() const override { return new qzShowWidgetListEvent(*this); }

    std::shared_ptr<qzRecommandWidgetList> getWidgetList() const { return m_records; }
    bool isSuccess() const { return m_success; }
    void setSuccess(bool success) { m_success = success; }
    // A holder with its own reference.
    AutoCleanComInterface<qzIWidget> getWidget() const { return m_widget; }
    void setWidget(qzIWidget* widget) { m_widget.attach(widget, true); }
    // The thumbnail file's name, without folder.
    const std::string& getFileName() const { return m_fileName; }
    void setFileName(const std::string& name) { m_fileName = name; }
    void setReloadPicture(bool reload) { m_reload = reload; }
    bool isReloadPicture() const { return m_reload; }

private:
    std::shared_ptr<qzRecommandWidgetList> m_records = std::make_shared<qzRecommandWidgetList>();
    bool m_success = false;
    AutoCleanComInterface<qzIWidget> m_widget;
    std::string m_fileName;
    bool m_reload = true;
    wxDECLARE_DYNAMIC_CLASS(qzShowWidgetListEvent);
};
