#pragma once
// Where the download threads post their results: the application object while it lives. Posts made
// before a target is set or after it was cleared at shutdown are dropped, so no thread reaches a
// destroyed application.
#include <wx/event.h>

namespace ManagerEventSink {
// GUI thread; null stops delivery.
void setTarget(wxEvtHandler* target);
// Any thread; takes over the event. false when it was dropped.
bool post(wxEvent* event);
}
