#pragma once
// The tag cloud for the GUI thread. Clones share the tag vector.
#include "manager/data/qzTagWidgetDataRecord.h"
#include <wx/event.h>
#ifdef __WINDOWS__
#include <wx/msw/winundef.h>
#endif
#include <memory>

class qzShowTagListEvent;
wxDECLARE_EVENT(qzEVT_SHOW_TAG_LIST, qzShowTagListEvent);

class qzShowTagListEvent : public wxCommandEvent
{
public:
    qzShowTagListEvent(wxEventType type = qzEVT_SHOW_TAG_LIST, int id = -1);
    wxEvent* Clone() const override { return new qzShowTagListEvent(*this); }

    std::shared_ptr<qzTagRecordList> getTagList() const { return m_tags; }
    bool isSuccess() const { return m_success; }
    void setSuccess(bool success) { m_success = success; }
    // Set by the application before it passes the event on: whether the library's tag group changed.
    void setForwarded(bool changed) { m_forwarded = changed; }
    bool isForwarded() const { return m_forwarded; }

private:
    std::shared_ptr<qzTagRecordList> m_tags = std::make_shared<qzTagRecordList>();
    bool m_success = false;
    bool m_forwarded = false;
    wxDECLARE_DYNAMIC_CLASS(qzShowTagListEvent);
};
