#pragma once
// Toolkit control holding toggle buttons in a box sizer of its own, as a radio group.
#include <map>
#include <wx/control.h>

#include "toolkit/qzTransChild.h"

class wxBoxSizer;
class qzBitmapToggleButton;

class qzToggleButtonGrp : public wxControl, public qzTransChild
{
public:
    qzToggleButtonGrp(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id = wxID_ANY,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                      const wxValidator& validator = wxDefaultValidator,
                      const wxString& name = wxT("qzToggleButtonGrp"));
    ~qzToggleButtonGrp() override;

    // button must be a child of this control.
    void addButton(qzBitmapToggleButton* button);
    virtual void onButtonClicked(wxCommandEvent& event);

    qzBitmapToggleButton* getActiveButton() const { return m_active; }

private:
    std::map<int, qzBitmapToggleButton*> m_buttons;
    qzBitmapToggleButton* m_active;
    wxBoxSizer* m_sizer;
};
