#include "toolkit/qzPaintScheduleEvent.h"

wxDEFINE_EVENT(qzEVT_PAINT_SCHEDULE, qzPaintScheduleEvent);
wxIMPLEMENT_DYNAMIC_CLASS(qzPaintScheduleEvent, wxCommandEvent);

qzPaintScheduleEvent::qzPaintScheduleEvent(wxEventType type, int id)
    : wxCommandEvent(type, id), m_mode(EPSM_BOTH), m_sendPaintScreen(0), m_applyRgn(false), m_force(1)
{
    // The region is in the receiver's coordinates: a window without a scheduler must not
    // hand it on to its parent, which would paint the wrong place.
    StopPropagation();
}
