#pragma once
// The thin row below the active menu row: add, delete and rename a group, and the handle by which
// the row's group is dragged to another place in the menu.
#include "toolkit/qzILayoutListItem.h"
#include "toolkit/qzTransPanel.h"

class qzINavMenuItem;
class qzMWCategorySelectionList;

class qzNavMenuToolbar : public qzTransPanel, public qzILayoutListItem
{
public:
    qzNavMenuToolbar(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id = wxID_ANY,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                     const wxString& name = wxPanelNameStr,
                     int features = ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
    ~qzNavMenuToolbar() override;

    void setNavMenu(qzMWCategorySelectionList* menu);
    // The row the buttons act on and the toolbar's own row in the menu.
    void setItem(qzINavMenuItem* item, int row);

    wxPoint getPosition() override;
    wxSize getSize() override;
    bool moveTo(const wxPoint& position, HDWP batch) override;
    wxWindow* getWindow() override { return this; }
    qzITransObject* getTransObject() override;
    void enableItem(bool enable) override;
    void destroyItem() override;
};
