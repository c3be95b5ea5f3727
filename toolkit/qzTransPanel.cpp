/*
 * Paints the panel in answer to its paint action event. A kept picture is replayed when there is
 * one; otherwise a bitmap stretched over the client area, or else a framed and filled rectangle,
 * is drawn and recorded for next time.
 */
#include "toolkit/qzTransPanel.h"

#include "toolkit/qzPaintDC.h"
#include "toolkit/qzSkinImage.h"

qzTransPanel::qzTransPanel(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                           const wxPoint& pos, const wxSize& size, long style, const wxString& name, int features)
    : wxPanel(parent, id, pos, size, style | wxBORDER_NONE, name),
      qzTransChild(parentObject, this, transparent, features),
      m_borderPen(wxColour(0, 0, 0, 255), 1, wxPENSTYLE_SOLID),
      m_backgroundBrush(wxColour(0, 0, 0, 255), wxBRUSHSTYLE_SOLID),
      m_roundCorner(false),
      m_cornerRadius(8.0),
      m_picture(EPB_OVER_BENEATH)
{
    Bind(qzEVT_PAINT_ACTION, &qzTransPanel::onPaintAction, this);
}

void qzTransPanel::onPaintAction(qzPaintActionEvent&)
{
    // A successful restore ends the paint before any drawing object is made.
    if (m_picture.restore(this, this))
        return;
    qzPaintDC dc(this, this, qzPaintDC::clippedToPaintRegion);
    // Declared after dc, so it is destroyed first, while dc still exists.
    qzKeptPicture::Recording keep(m_picture, dc);
    const wxRect rect = GetClientRect();
    if (!m_backgroundBitmap.IsOk()) {
        fillFramedArea(dc, rect, m_roundCorner ? m_cornerRadius : 0, m_borderPen, m_backgroundBrush);
        return;
    }
    std::unique_ptr<wxGraphicsContext> gc = dc.createGraphicsContext();
    if (gc)
        gc->DrawBitmap(m_backgroundBitmap, rect.x, rect.y, rect.width, rect.height);
}
