#pragma once
// Borderless panel painting a background picture, or a filled (optionally rounded) rectangle,
// into the buffer. What lies beneath shows through its transparent pixels. The panel keeps what it drew
// (qzKeptPicture); the setters repaint nothing but forget that picture, so the next repaint draws anew.
// A background bitmap changed in place must be set again.
#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/panel.h>
#include <wx/pen.h>

#include "toolkit/qzKeptPicture.h"
#include "toolkit/qzPaintActionEvent.h"
#include "toolkit/qzTransChild.h"

class qzTransPanel : public wxPanel, public qzTransChild
{
public:
    qzTransPanel(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id = wxID_ANY,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxTAB_TRAVERSAL, const wxString& name = wxPanelNameStr,
                 int features = ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);

    void setBackgroundBitmap(const wxBitmap& bitmap) { m_backgroundBitmap = bitmap; m_picture.forget(); }
    const wxBitmap& getBackgroundBitmap() const { return m_backgroundBitmap; }
    void setRoundCorner(bool round) { m_roundCorner = round; m_picture.forget(); }
    bool isRoundCorner() const { return m_roundCorner; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; m_picture.forget(); }
    double getCornerRadius() const { return m_cornerRadius; }
    void setBorderPen(const wxPen& pen) { m_borderPen = pen; m_picture.forget(); }
    const wxPen& getBorderPen() const { return m_borderPen; }
    void setBackgroundBrush(const wxBrush& brush) { m_backgroundBrush = brush; m_picture.forget(); }
    const wxBrush& getBackgroundBrush() const { return m_backgroundBrush; }

protected:
    virtual void onPaintAction(qzPaintActionEvent& event);

private:
    wxBitmap m_backgroundBitmap;
    wxPen m_borderPen;
    wxBrush m_backgroundBrush;
    bool m_roundCorner;
    double m_cornerRadius;
    qzKeptPicture m_picture;
};
