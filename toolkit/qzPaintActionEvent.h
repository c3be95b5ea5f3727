#pragma once
// Tells a window to paint its paint region into the buffer now. Never passed on to a parent.
#include <wx/event.h>
#ifdef __WINDOWS__
#include <wx/msw/winundef.h>  // windows.h included earlier renames GetClassInfo
#endif

class qzPaintActionEvent;
wxDECLARE_EVENT(qzEVT_PAINT_ACTION, qzPaintActionEvent);

class qzPaintActionEvent : public wxEvent
{
public:
    qzPaintActionEvent(wxEventType type = qzEVT_PAINT_ACTION, int id = -1);
    wxEvent* Clone() const override { return new qzPaintActionEvent(*this); }

private:
    wxDECLARE_DYNAMIC_CLASS(qzPaintActionEvent);
};
