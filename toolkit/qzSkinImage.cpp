#include "toolkit/qzSkinImage.h"

#include <algorithm>
#include <optional>
#include <wx/graphics.h>
#include <wx/log.h>
#include <wx/window.h>

#include "toolkit/qzKeptPicture.h"
#include "toolkit/qzPaintDC.h"
#include "toolkit/qzRenderer.h"

wxBitmap loadSkinImage(const wxString& name, wxBitmapType type)
{
    wxLogNull quiet;
    return wxBitmap(getImagePath(false, name), type);
}

void fillArea(wxGraphicsContext& gc, const wxRect& rect, const wxColour& colour)
{
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(wxBrush(colour));
    gc.DrawRectangle(rect.x, rect.y, rect.width, rect.height);
}

void addOutline(wxGraphicsPath& path, const wxRect& rect, double radius)
{
    if (radius > 0)
        path.AddRoundedRectangle(rect.x, rect.y, rect.width, rect.height, radius);
    else
        path.AddRectangle(rect.x, rect.y, rect.width, rect.height);
}

void fillFramedArea(wxGraphicsContext& gc, const wxRect& rect, double radius, const wxPen& pen, const wxBrush& brush)
{
    const bool framed = pen.IsOk() && pen.GetStyle() != wxPENSTYLE_TRANSPARENT;
    const int width = framed ? std::max(pen.GetWidth(), 1) : 0;
    wxRect inside(rect);
    inside.Deflate(width);
    const double insideRadius = radius > 0 ? std::max(radius - width, 0.0) : 0;
    gc.SetPen(*wxTRANSPARENT_PEN);
    if (brush.IsOk() && brush.GetStyle() != wxBRUSHSTYLE_TRANSPARENT && !inside.IsEmpty()) {
        wxGraphicsPath area = gc.CreatePath();
        addOutline(area, inside, insideRadius);
        gc.SetBrush(brush);
        gc.FillPath(area);
    }
    if (!framed)
        return;
    wxGraphicsPath ring = gc.CreatePath();
    addOutline(ring, rect, radius);
    if (!inside.IsEmpty())
        addOutline(ring, inside, insideRadius);
    gc.SetBrush(wxBrush(pen.GetColour()));
    gc.FillPath(ring, wxODDEVEN_RULE);
}

void paintWindowBackground(qzTransCommonObject* object, wxWindow* window, const wxBitmap& picture,
                           const wxBrush& fallback, qzKeptPicture* keep)
{
    qzPaintDC dc(object, window);
    dc.setBufferOrigin(0, 0);
    dc.SetBackground(*wxTRANSPARENT_BRUSH);
    dc.clipToPaintRegion(false);
    std::optional<qzKeptPicture::Recording> recording;
    if (keep)
        recording.emplace(*keep, dc);
    dc.clearToTransparent();
    std::unique_ptr<wxGraphicsContext> gc = dc.createGraphicsContext();
    if (!gc)
        return;
    const wxRect area = window->GetClientRect();
    if (picture.IsOk()) {
        gc->DrawBitmap(picture, area.x, area.y, area.width, area.height);
        return;
    }
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->SetBrush(fallback);
    gc->DrawRectangle(area.x, area.y, area.width, area.height);
}
