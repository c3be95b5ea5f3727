/*
 * Defines the event type that announces a closed widget instance.
 */
#include "manager/data/qzWidgetClosedEvent.h"

wxDEFINE_EVENT(qzEVT_WIDGET_CLOSED, wxCommandEvent);
