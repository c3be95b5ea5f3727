#pragma once
// The drop target of a group row: a group dragged from the menu toolbar and dropped here lands
// directly below this row, in share's display order and in the menu.
#include <wx/dnd.h>

class qzGroupDataSource;
class qzINavMenu;
class qzINavMenuItem;

class qzDnDGroupDropTarget : public wxDropTarget
{
public:
    // The window the target is set on owns it.
    qzDnDGroupDropTarget(qzINavMenu* menu, qzINavMenuItem* item);

    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult defaultResult) override;
    void OnLeave() override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult defaultResult) override;
    virtual wxDragResult onDropGroup(wxCoord x, wxCoord y, wxDragResult defaultResult, qzGroupDataSource* data);

    qzGroupDataSource* getGroupData() const { return m_data; }

protected:
    // A drop ends the hover as leaving would: the system does not call OnLeave then.
    virtual void endHover();

private:
    qzGroupDataSource* m_data;
    qzINavMenu* m_menu;
    qzINavMenuItem* m_item;
};
