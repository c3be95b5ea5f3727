#pragma once
// Read-only combo box painted into the buffer with a skinned arrow; its drop-down list is the native one.
#include <wx/combobox.h>

#include "toolkit/qzPaintActionEvent.h"
#include "toolkit/qzTransChild.h"

class qzCombobox : public wxComboBox, public qzTransChild
{
public:
    qzCombobox(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
               const wxString& value, const wxPoint& pos, const wxSize& size, int count, const wxString choices[],
               long style = 0, const wxValidator& validator = wxDefaultValidator,
               const wxString& name = wxComboBoxNameStr);

    wxSize getArrowPartSize() const { return m_arrowPart; }
    wxSize getTextPartSize() const { return m_textPart; }
    // Where the value is drawn: the whole box, or only the text part while the cursor is over it.
    wxRect textRect(bool hovered) const;

protected:
    virtual void onPaintAction(qzPaintActionEvent& event);

private:
    void onEnterOrLeave(wxMouseEvent& event);

    wxSize m_arrowPart;
    wxSize m_textPart;
};
