#pragma once
// Check box drawn from two skin pictures, the box and the tick over it; its label is not drawn.
#include <wx/checkbox.h>

#include "toolkit/qzPaintActionEvent.h"
#include "toolkit/qzTransChild.h"

class qzTransCheckBox : public wxCheckBox, public qzTransChild
{
public:
    qzTransCheckBox(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                    const wxString& label, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = 0, const wxValidator& validator = wxDefaultValidator,
                    const wxString& name = wxCheckBoxNameStr,
                    int features = ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);

    void SetValue(bool checked) override;

protected:
    virtual void onPaintAction(qzPaintActionEvent& event);

private:
    // Some systems redraw a ticked box themselves instead of asking for a paint: the buffer must follow.
    void onClicked(wxCommandEvent& event);
};
