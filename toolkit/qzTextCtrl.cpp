/*
 * Builds a text control inside the container's edit frame, fills it and hands it over as owned.
 */
#include "toolkit/qzTextCtrl.h"

qzTextCtrl::qzTextCtrl(qzITransObject* parentObject, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                       const wxSize& size, long style, const wxString& value, long textStyle,
                       const wxTextAttr& attributes)
    : qzTextCtrlContainer(parentObject, parent, id, pos, size, style)
{
    wxTextCtrl* text = new wxTextCtrl(getEditFrame(), wxID_ANY, wxString(), wxPoint(0, 0), size, textStyle,
                                      wxDefaultValidator, wxT("text"));
    // Set before the append, since a default style applies to text added afterwards.
    text->SetDefaultStyle(attributes);
    text->AppendText(value);
    setTextCtrl(text, true);
}
