/*
 * Defines the event type and the run-time class information of the tag list event.
 */
#include "manager/data/qzShowTagListEvent.h"

wxDEFINE_EVENT(qzEVT_SHOW_TAG_LIST, qzShowTagListEvent);
wxIMPLEMENT_DYNAMIC_CLASS(qzShowTagListEvent, wxCommandEvent);

qzShowTagListEvent::qzShowTagListEvent(wxEventType type, int id) : wxCommandEvent(type, id)
{
}
