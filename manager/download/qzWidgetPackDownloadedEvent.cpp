/*
 * Defines the event type and the wx run-time class information that the header declares.
 */
#include "manager/download/qzWidgetPackDownloadedEvent.h"

wxDEFINE_EVENT(qzEVT_WIDGET_PACK_DOWNLOADED, qzWidgetPackDownloadedEvent);
wxIMPLEMENT_DYNAMIC_CLASS(qzWidgetPackDownloadedEvent, wxCommandEvent);

qzWidgetPackDownloadedEvent::qzWidgetPackDownloadedEvent(wxEventType type, int id) : wxCommandEvent(type, id)
{
}
