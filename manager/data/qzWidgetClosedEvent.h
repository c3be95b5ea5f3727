#pragma once
// Posted to the application object when the gallery closed a widget instance whose closing no
// command of the desktop program will report: a wxCommandEvent with id 0, the instance's qzIView as
// client data carrying one reference for the handler, and extra long 0.
#include <wx/event.h>

wxDECLARE_EVENT(qzEVT_WIDGET_CLOSED, wxCommandEvent);
