#pragma once
// Asks a top-level window to push its buffer to the screen.
#include <wx/event.h>
#ifdef __WINDOWS__
#include <wx/msw/winundef.h>  // windows.h included earlier renames GetClassInfo
#endif

class qzPaintScreenEvent;
wxDECLARE_EVENT(qzEVT_PAINT_SCREEN, qzPaintScreenEvent);

class qzPaintScreenEvent : public wxCommandEvent
{
public:
    qzPaintScreenEvent(wxEventType type = qzEVT_PAINT_SCREEN, int id = -1) : wxCommandEvent(type, id) {}
    wxEvent* Clone() const override { return new qzPaintScreenEvent(*this); }

private:
    wxDECLARE_DYNAMIC_CLASS(qzPaintScreenEvent);
};
