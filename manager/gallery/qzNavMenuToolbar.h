#pragma once
// The thin row below the active menu row: add, delete and rename a group, and the handle by which
// the row's group is dragged to another place in the menu.
#include "toolkit/qzILayoutListItem.h"
#include "toolkit/qzTransPanel.h"
#include <vector>

class qzIGroup;

class qzBitmapButton;
class qzINavMenu;
class qzINavMenuItem;
class wxMouseEvent;

class qzNavMenuToolbar : public qzTransPanel, public qzILayoutListItem
{
public:
    qzNavMenuToolbar(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id = wxID_ANY,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                     const wxString& name = wxPanelNameStr,
                     int features = ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
    ~qzNavMenuToolbar() override;

    void setNavMenu(qzINavMenu* menu);
    // The row the buttons act on and the toolbar's own row in the menu.
    void setItem(qzINavMenuItem* item, int row);
    qzINavMenuItem* getItem() const { return m_item; }
    int getRow() const { return m_row; }

    wxPoint getPosition() override;
    wxSize getSize() override;
    bool moveTo(const wxPoint& position, HDWP batch) override;
    wxWindow* getWindow() override { return this; }
    qzITransObject* getTransObject() override;
    void enableItem(bool enable) override;
    void destroyItem() override;

    qzBitmapButton* getAddButton() const { return m_addButton; }
    qzBitmapButton* getDeleteButton() const { return m_deleteButton; }
    qzBitmapButton* getRenameButton() const { return m_renameButton; }

private:
    static void loadSkins();
    qzBitmapButton* makeButton(int kind, const wxPoint& position, void (qzNavMenuToolbar::*onClick)(wxCommandEvent&));
    void onAddGroup(wxCommandEvent& event);
    void onDeleteGroup(wxCommandEvent& event);
    void onRenameGroup(wxCommandEvent& event);
    void onDragGroup(wxMouseEvent& event);
    // The names of the menu's groups, for a new group's default name.
    std::vector<wxString> namesInMenu();
    // The groups of the rows below the toolbar, in menu order.
    std::vector<qzIGroup*> groupsBelow();

    qzBitmapButton* m_addButton = nullptr;
    qzBitmapButton* m_deleteButton = nullptr;
    qzBitmapButton* m_renameButton = nullptr;
    qzINavMenu* m_menu = nullptr;
    qzINavMenuItem* m_item = nullptr;
    int m_row = -2;
    int m_nameCounter = 1;
};
