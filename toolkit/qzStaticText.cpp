/*
 * Keeps a label at the size its owner gave it and leaves the drawing to the shared renderer. Label
 * and font stay in the wxStaticText base, while alignment, margins and ellipsis are held here;
 * onPaintAction brings both together at each paint.
 */
#include "toolkit/qzStaticText.h"

#include "toolkit/qzPaintDC.h"
#include "toolkit/qzRenderer.h"

qzStaticText::qzStaticText(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                           const wxString& label, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : wxStaticText(parent, id, label, pos, size, style | wxBORDER_NONE, name),
      qzTransChild(parentObject, this, transparent, ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR),
      m_margins(2, 2, 0, 0),
      m_alignment(QZ_ALIGN_CENTRE),
      m_ellipsis(false)
{
    SetOwnForegroundColour(wxColour(0, 0, 0, 255));
    Bind(qzEVT_PAINT_ACTION, &qzStaticText::onPaintAction, this);
}

void qzStaticText::SetLabel(const wxString& label)
{
    // The base class may resize itself to fit the new text, so the size is taken before the call
    // and put back after it.
    const wxSize size = GetSize();
    wxStaticText::SetLabel(label);
    SetSize(size);
}

bool qzStaticText::SetFont(const wxFont& font)
{
    const wxSize size = GetSize();
    const bool changed = wxStaticText::SetFont(font);
    SetSize(size);
    return changed;
}

void qzStaticText::onPaintAction(qzPaintActionEvent&)
{
    // Clipping to the paint region keeps the text from changing buffer pixels that were not due
    // for painting.
    qzPaintDC dc(this, this, qzPaintDC::clippedToPaintRegion);
    dc.SetBackground(*wxTRANSPARENT_BRUSH);
    qzGetRenderer().drawText(dc, GetLabel(), GetClientRect(), GetFont(), GetForegroundColour(), m_alignment,
                             m_margins, m_ellipsis);
}
