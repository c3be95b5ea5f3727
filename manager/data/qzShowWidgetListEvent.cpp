/*
 * Defines the two event types that share one event class, and that class's run-time type
 * information.
 */
#include "manager/data/qzShowWidgetListEvent.h"

wxDEFINE_EVENT(qzEVT_PICTURE_DOWNLOADED, qzShowWidgetListEvent);
wxDEFINE_EVENT(qzEVT_SHOW_RECOMMEND_LIST, qzShowWidgetListEvent);
wxIMPLEMENT_DYNAMIC_CLASS(qzShowWidgetListEvent, wxCommandEvent);

qzShowWidgetListEvent::qzShowWidgetListEvent(wxEventType type, int id) : wxCommandEvent(type, id)
{
}
