#pragma once
// The option group above the navigation menu: one toggle button, "widget管理", whose first click (posted
// at construction, so that it is handled once the main window is built) fills the menu with one row per
// widget group and activates the third row.
#include <wx/event.h>
#include <memory>

class qzBitmapToggleButton;
class qzINavMenu;
class qzITransObject;
class qzToggleBGNotControl;
class wxSizer;
class wxWindow;

class qzManagerBtOptionGrp : public wxEvtHandler
{
public:
    static const wxString SectionName;
    static constexpr int ButtonId = 3;
    // The row activated once the menu is filled.
    static constexpr int FirstActiveRow = 2;

    qzManagerBtOptionGrp(qzITransObject* parentObject, wxWindow* parent, wxSizer* sizer);
    ~qzManagerBtOptionGrp() override;

    void setNavMenu(qzINavMenu* menu) { m_menu = menu; }
    bool hasNavMenu() const { return m_menu != nullptr; }
    qzBitmapToggleButton* getButton() const { return m_button; }

    void onWidgetManagementClicked(wxCommandEvent& event);

private:
    static void initSkin();
    void fillMenu();

    std::unique_ptr<qzToggleBGNotControl> m_toggle;
    qzBitmapToggleButton* m_button = nullptr;
    qzINavMenu* m_menu = nullptr;
};
