/*
 * Builds a schedule event for the window and either processes it before returning or queues a
 * clone of it. A null window is ignored; keepValid lowers the force flag from its default of 1, so
 * cached content may be reused.
 */
#include "toolkit/qzPaintRequest.h"

#include <wx/window.h>

#include "toolkit/qzPaintScheduleEvent.h"

void sendRefreshRequest(wxWindow* window, const wxRegion& region, bool immediate, bool keepValid)
{
    if (!window)
        return;
    qzPaintScheduleEvent event(qzEVT_PAINT_SCHEDULE, window->GetId());
    event.SetEventObject(window);
    event.setMode(EPSM_BOTH);
    event.setRegion(region);
    event.setSendPaintScreen(1);
    event.setApplyRgn(true);
    if (keepValid)
        event.setForce(0);
    if (immediate)
        window->GetEventHandler()->ProcessEvent(event);
    else
        window->GetEventHandler()->AddPendingEvent(event);
}
