/*
 * Adds a label to the bitmap button, with its own font, margins, alignment and a colour for each
 * state. The setters only store what the next paint passes to the renderer, apart from the few
 * that also update the native window or ask for a repaint. Painting takes the picture from the
 * base class's stateBitmap and the colour from labelColour, so both follow the same state.
 */
#include "toolkit/qzBitmapLabelButton.h"

#include "toolkit/qzPaintDC.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzSkinImage.h"

qzBitmapLabelButton::qzBitmapLabelButton(qzITransObject* parentObject, bool transparent, wxWindow* parent,
                                         wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                                         const wxSize& size, long style, const wxValidator& validator,
                                         const wxString& name)
    : qzBitmapButton(parentObject, transparent, parent, id, bitmap, pos, size, style, validator, name),
      m_hoverColour(0, 0, 0, 255),
      m_pressedColour(0, 0, 0, 255),
      m_normalColour(0, 0, 0, 255),
      m_disabledColour(0, 0, 0, 255),
      m_textAlignment(QZ_ALIGN_CENTRE),
      m_textMargins(-2),
      m_font(getDefaultFont()),
      m_bitmapAlignment(QZ_ALIGN_LEFT | QZ_ALIGN_TOP)
{
    // The paint handler the plain button connected is virtual: this class's one runs for every label button.
}

void qzBitmapLabelButton::SetLabel(const wxString& label)
{
    setLabelText(label);
}

// The normal colour is also the window's own foreground colour; the other three are used for
// drawing only.
void qzBitmapLabelButton::setNormalTextColour(const wxColour& colour)
{
    m_normalColour = colour;
    SetOwnForegroundColour(colour);
}

void qzBitmapLabelButton::setTextColour(const wxColour& colour)
{
    m_hoverColour = m_pressedColour = m_disabledColour = colour;
    setNormalTextColour(colour);
}

void qzBitmapLabelButton::setLabelText(const wxString& label)
{
    m_label = label;
    Refresh();
}

void qzBitmapLabelButton::setTextFont(const wxFont& font)
{
    m_font = font;
    SetOwnFont(font);
}

// Unlike stateBitmap this never falls through: a disabled button with only a normal bitmap shows
// that bitmap, but its label in the disabled colour.
wxColour qzBitmapLabelButton::labelColour()
{
    if (!IsEnabled())
        return m_disabledColour;
    if (isPressed())
        return m_pressedColour;
    if (isHovered())
        return m_hoverColour;
    return m_normalColour;
}

void qzBitmapLabelButton::onPaintAction(qzPaintActionEvent&)
{
    qzPaintDC dc(this, this, qzPaintDC::clippedToPaintRegion);
    const wxSize size = GetClientSize();
    if (!isTransparent()) {
        // The graphics context ends with this block, so the black fill is finished before the
        // renderer draws on the same dc.
        std::unique_ptr<wxGraphicsContext> gc = dc.createGraphicsContext();
        if (gc)
            fillArea(*gc, wxRect(size), *wxBLACK);
    }
    qzGetRenderer().drawButton(dc, m_label, stateBitmap(), wxRect(0, 0, size.x, size.y), m_font, labelColour(),
                               m_textAlignment, m_textMargins, m_bitmapAlignment, false, true);
}
