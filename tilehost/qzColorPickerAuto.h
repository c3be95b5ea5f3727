#pragma once
// The controls of the manual colour picker, laid out in three rows, with one overridable handler per
// control event; each handler here only lets the event go on.
#include <wx/clrpicker.h>
#include <wx/dialog.h>

class wxButton;
class wxStaticText;
class wxTextCtrl;

class qzColorPickerAuto : public wxDialog
{
public:
    qzColorPickerAuto(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = wxDEFAULT_DIALOG_STYLE);
    ~qzColorPickerAuto() override;

protected:
    virtual void OnColourChanged(wxColourPickerEvent& event) { event.Skip(); }
    virtual void OnPickFromWindow(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRGBKillFocus(wxFocusEvent& event) { event.Skip(); }
    virtual void OnRGBTextEnter(wxCommandEvent& event) { event.Skip(); }
    virtual void OnApply(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRestoreDefault(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCloseButton(wxCommandEvent& event) { event.Skip(); }

    wxStaticText* m_heading;
    wxColourPickerCtrl* m_colourPicker;
    wxButton* m_pickFromWindow;
    wxStaticText* m_redLabel;
    wxTextCtrl* m_red;
    wxStaticText* m_greenLabel;
    wxTextCtrl* m_green;
    wxStaticText* m_blueLabel;
    wxTextCtrl* m_blue;
    wxButton* m_apply;
    wxButton* m_restoreDefault;
    wxButton* m_close;

private:
    void connectEvents(bool connect);
};
