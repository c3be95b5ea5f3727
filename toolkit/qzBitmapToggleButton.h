#pragma once
// Label button that can stay pressed; the member of the toggle groups. While toggled it swallows its
// own clicks, so they reach no handler connected before its own.
#include "toolkit/qzBitmapLabelButton.h"

class qzBitmapToggleButton : public qzBitmapLabelButton
{
public:
    qzBitmapToggleButton(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                         const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = 0,
                         const wxValidator& validator = wxDefaultValidator, const wxString& name = wxButtonNameStr);

    bool isPressed() override;
    void setToggled(bool toggled) { m_toggled = toggled; }
    bool isToggled() const { return m_toggled; }

private:
    void onClicked(wxCommandEvent& event);

    bool m_toggled;
};
