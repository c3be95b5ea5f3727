#include "manager/qzWidgetClosedEvent.h"

wxDEFINE_EVENT(qzEVT_WIDGET_CLOSED, wxCommandEvent);
