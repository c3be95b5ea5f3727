/*
 * Turns a drag's hover into a synthetic left press on the button and its end into a release. The
 * base gets a null menu and item, so only the button is acted on.
 */
#include "manager/gallery/qzDnDNavMenuScrollBtDropTarget.h"
#include <wx/window.h>

qzDnDNavMenuScrollBtDropTarget::qzDnDNavMenuScrollBtDropTarget(wxWindow* button)
    : qzDnDGroupDropTarget(nullptr, nullptr), m_button(button)
{
}

void qzDnDNavMenuScrollBtDropTarget::sendToButton(wxEventType type)
{
    if (!m_button)
        return;
    wxMouseEvent event(type);
    event.SetId(m_button->GetId());
    event.SetEventObject(m_button);
    m_button->GetEventHandler()->ProcessEvent(event);
}

wxDragResult qzDnDNavMenuScrollBtDropTarget::OnEnter(wxCoord, wxCoord, wxDragResult defaultResult)
{
    sendToButton(wxEVT_LEFT_DOWN);
    return defaultResult;
}

void qzDnDNavMenuScrollBtDropTarget::OnLeave()
{
    endHover();
}

// The base OnData() also calls this when the data cannot be read, so that path releases the button
// too.
void qzDnDNavMenuScrollBtDropTarget::endHover()
{
    sendToButton(wxEVT_LEFT_UP);
}

// A drop ends the hold too, or the list would go on scrolling.
wxDragResult qzDnDNavMenuScrollBtDropTarget::onDropGroup(wxCoord, wxCoord, wxDragResult defaultResult,
                                                         qzGroupDataSource*)
{
    endHover();
    return defaultResult;
}
