#pragma once
// The drop target of a category list's scroll button: while a group drag hovers over the button
// it acts as a held button, so the list scrolls. A drop here changes nothing.
#include "manager/gallery/qzDnDGroupDropTarget.h"
#include <wx/event.h>

class qzDnDNavMenuScrollBtDropTarget : public qzDnDGroupDropTarget
{
public:
    explicit qzDnDNavMenuScrollBtDropTarget(wxWindow* button);

    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult defaultResult) override;
    void OnLeave() override;
    wxDragResult onDropGroup(wxCoord x, wxCoord y, wxDragResult defaultResult, qzGroupDataSource* data) override;

protected:
    void endHover() override;

private:
    void sendToButton(wxEventType type);

    wxWindow* m_button;
};
