#pragma once
// The controls of the colour-filter status window: the filter colour as text and as a colour swatch,
// the filter's state, and an OK button whose handler here only lets the event go on.
#include <wx/clrpicker.h>
#include <wx/dialog.h>

class wxButton;
class wxStaticText;

class qzShowColorFilterStatusAuo : public wxDialog
{
public:
    qzShowColorFilterStatusAuo(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                               long style = wxDEFAULT_DIALOG_STYLE);
    ~qzShowColorFilterStatusAuo() override;

protected:
    virtual void OnOK(wxCommandEvent& event) { event.Skip(); }

    wxStaticText* m_colourHeading;
    wxStaticText* m_colourValue;
    wxColourPickerCtrl* m_colourSwatch;
    wxStaticText* m_statusHeading;
    wxStaticText* m_statusText;
    wxButton* m_ok;
};
