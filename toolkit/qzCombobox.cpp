/*
 * Paints a read-only combo box itself: text on the left, an arrow on the right, on white unless
 * transparent. Entering or leaving with the mouse only asks for a repaint; onPaintAction then
 * looks where the cursor is and picks the arrow image and the text width by that.
 */
#include "toolkit/qzCombobox.h"

#include <wx/graphics.h>

#include "toolkit/qzCursorOver.h"
#include "toolkit/qzPaintDC.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzSkinImage.h"

namespace {

struct ComboSkin
{
    wxBitmap normal;  // the arrow while the cursor is elsewhere
    wxBitmap down;    // the arrow while the cursor is over the box
};

const ComboSkin& comboSkin()
{
    static const ComboSkin skin{loadSkinImage(wxT("comboNormal.png"), wxBITMAP_TYPE_PNG),
                                loadSkinImage(wxT("comboDown.png"), wxBITMAP_TYPE_PNG)};
    return skin;
}

}  // namespace

qzCombobox::qzCombobox(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                       const wxString& value, const wxPoint& pos, const wxSize& size, int count,
                       const wxString choices[], long style, const wxValidator& validator, const wxString& name)
    : wxComboBox(parent, id, value, pos, size, count, choices, style | wxCB_READONLY | wxBORDER_NONE, validator,
                 name),
      qzTransChild(parentObject, this, transparent, ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR)
{
    const ComboSkin& skin = comboSkin();
    // Without the arrow image the arrow part is 1 pixel wide. An image 17 wide in a box 100 wide
    // gives an arrow part of 18 and a text part of 81, so the arrow part covers x = 81 to 98.
    const int arrowWidth = skin.normal.IsOk() ? skin.normal.GetWidth() : 0;
    m_arrowPart = wxSize(arrowWidth + 1, size.y);
    m_textPart = wxSize(size.x - m_arrowPart.x - 1, size.y);
    Bind(qzEVT_PAINT_ACTION, &qzCombobox::onPaintAction, this);
    Bind(wxEVT_ENTER_WINDOW, &qzCombobox::onEnterOrLeave, this);
    Bind(wxEVT_LEAVE_WINDOW, &qzCombobox::onEnterOrLeave, this);
}

void qzCombobox::onEnterOrLeave(wxMouseEvent& event)
{
    Refresh();
    // The native combo box still needs the event for its own mouse tracking.
    event.Skip();
}

wxRect qzCombobox::textRect(bool hovered) const
{
    const wxSize size = GetSize();
    // Hovered text stops where the arrow part begins; otherwise it may use the whole width.
    return hovered ? wxRect(0, 0, m_textPart.x, size.y) : wxRect(0, 0, size.x, size.y);
}

void qzCombobox::onPaintAction(qzPaintActionEvent&)
{
    qzPaintDC dc(this, this);
    dc.setBufferOrigin(1, 1);
    dc.clipToPaintRegion(false);
    const bool hovered = qzIsCursorOver(this);
    std::unique_ptr<wxGraphicsContext> gc = dc.createGraphicsContext();
    if (!gc)
        return;
    const wxSize size = GetSize();
    if (!isTransparent())
        fillArea(*gc, wxRect(size), *wxWHITE);
    qzRenderer& renderer = qzGetRenderer();
    renderer.drawTextGC(*gc, GetValue(), textRect(hovered), GetFont(), GetForegroundColour(),
                        QZ_ALIGN_LEFT | QZ_ALIGN_VCENTRE, qzMargins(2, 0, 0, 0), false);
    // Drawn after the text, so the arrow lies on top of text that reaches under it.
    const ComboSkin& skin = comboSkin();
    renderer.drawBitmap(*gc, hovered ? skin.down : skin.normal, wxRect(m_textPart.x, 0, m_arrowPart.x, size.y),
                        QZ_ALIGN_CENTRE, false);
}
