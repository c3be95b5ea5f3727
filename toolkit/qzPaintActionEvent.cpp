/*
 * Defines the paint-action event, which stops propagation so that an unhandled one ends at its
 * window.
 */
#include "toolkit/qzPaintActionEvent.h"

wxDEFINE_EVENT(qzEVT_PAINT_ACTION, qzPaintActionEvent);
wxIMPLEMENT_DYNAMIC_CLASS(qzPaintActionEvent, wxEvent);

qzPaintActionEvent::qzPaintActionEvent(wxEventType type, int id) : wxEvent(id, type)
{
    StopPropagation();
}
