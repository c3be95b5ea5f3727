/*
 * Paints a check box by stretching skin pictures over its client area in answer to paint action
 * events. The checked state stays with wxCheckBox; the code here asks for a repaint when that
 * state changes, by a click or by SetValue.
 */
#include "toolkit/qzTransCheckBox.h"

#include <wx/graphics.h>

#include "toolkit/qzPaintDC.h"
#include "toolkit/qzSkinImage.h"

namespace {

struct CheckBoxSkin
{
    wxBitmap box;
    wxBitmap tick;
};

const CheckBoxSkin& checkBoxSkin()
{
    // Loaded on first use and shared by all boxes of this class.
    static const CheckBoxSkin skin{loadSkinImage(wxT("checkBox.png")), loadSkinImage(wxT("frmTickSyb.png"))};
    return skin;
}

}  // namespace

qzTransCheckBox::qzTransCheckBox(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                                 const wxString& label, const wxPoint& pos, const wxSize& size, long style,
                                 const wxValidator& validator, const wxString& name, int features)
    : wxCheckBox(parent, id, label, pos, size, style | wxBORDER_NONE, validator, name),
      qzTransChild(parentObject, this, transparent, features)
{
    checkBoxSkin();
    Bind(qzEVT_PAINT_ACTION, &qzTransCheckBox::onPaintAction, this);
    Bind(wxEVT_CHECKBOX, &qzTransCheckBox::onClicked, this, GetId());
}

void qzTransCheckBox::SetValue(bool checked)
{
    wxCheckBox::SetValue(checked);
    // Setting the value in code sends no wxEVT_CHECKBOX, so onClicked would not ask for this
    // repaint.
    Refresh();
}

void qzTransCheckBox::onClicked(wxCommandEvent& event)
{
    Refresh();
    event.Skip();
}

void qzTransCheckBox::onPaintAction(qzPaintActionEvent&)
{
    qzPaintDC dc(this, this, qzPaintDC::clippedToPaintRegion);
    std::unique_ptr<wxGraphicsContext> gc = dc.createGraphicsContext();
    if (!gc)
        return;
    const wxSize size = GetClientSize();
    const CheckBoxSkin& skin = checkBoxSkin();
    // A picture that failed to load is left out; the box goes first so that the tick lies over it.
    if (skin.box.IsOk())
        gc->DrawBitmap(skin.box, 0, 0, size.x, size.y);
    if (IsChecked() && skin.tick.IsOk())
        gc->DrawBitmap(skin.tick, 0, 0, size.x, size.y);
}
