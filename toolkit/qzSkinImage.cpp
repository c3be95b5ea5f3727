/*
 * Loads skin pictures and draws the plain shapes that skinned controls share. Two ways of drawing
 * stand side by side: fillArea and addOutline serve a caller's graphics context, while
 * fillFramedArea blends coverage masks straight into the paint buffer. paintWindowBackground first
 * tries a kept picture, and only when that fails builds a paint context, a recording and a
 * graphics context, in an order that matters.
 */
#include "toolkit/qzSkinImage.h"

#include <algorithm>
#include <optional>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/window.h>

#include "toolkit/qzAlphaBuffer.h"
#include "toolkit/qzKeptPicture.h"
#include "toolkit/qzPaintDC.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzRoundedBox.h"

wxBitmap loadSkinImage(const wxString& name, wxBitmapType type)
{
    wxLogNull quiet;
    return wxBitmap(getImagePath(false, name), type);
}

wxBitmap loadSkinImageSized(const wxString& name, const wxSize& size, wxBitmapType type)
{
    const wxBitmap picture = loadSkinImage(name, type);
    if (!picture.IsOk() || picture.GetSize() == size)
        return picture;
    // The aspect ratio is not kept: a 20x10 picture asked for at 30x30 comes out as 30x30. Both
    // sides of size must be above 0 here.
    wxImage image = picture.ConvertToImage();
    image.Rescale(size.x, size.y, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image);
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

bool fillFramedArea(qzPaintDC& dc, const wxRect& rect, double radius, const wxPen& pen, const wxBrush& brush)
{
    const boost::shared_ptr<wxBitmap>& buffer = dc.getBuffer();
    if (!buffer || !buffer->IsOk())
        return false;
    const wxRegion clip = dc.getClipRegion().IsOk() ? dc.getClipRegion()
                                                    : wxRegion(0, 0, buffer->GetWidth(), buffer->GetHeight());
    // Masks and clipping work in buffer coordinates, so the client rectangle is moved by the
    // origin first.
    const wxRect box(rect.GetPosition() + dc.getOrigin(), rect.GetSize());
    const bool framed = pen.IsOk() && pen.GetStyle() != wxPENSTYLE_TRANSPARENT;
    const int width = framed ? std::max(pen.GetWidth(), 1) : 0;
    const qzRoundedBox outer(box, radius);
    // The inner corner shrinks with the ring to keep its width even: a 100x40 box with radius 8
    // and pen width 2 leaves a 96x36 inside with radius 6. Without a frame the inside is the whole
    // box.
    const qzRoundedBox inside(wxRect(box).Deflate(width), radius > 0 ? std::max(radius - width, 0.0) : 0);
    bool done = true;
    if (brush.IsOk() && brush.GetStyle() != wxBRUSHSTYLE_TRANSPARENT && !inside.rect().IsEmpty())
        done = blendCoverage(*buffer, clip, inside.rect(), brush.GetColour(), inside.mask());
    // The ring is blended even when the fill failed; the result is true only if both worked.
    if (framed && !box.IsEmpty())
        done = blendCoverage(*buffer, clip, box, pen.GetColour(), outer.maskWithout(inside)) && done;
    return done;
}

void paintWindowBackground(qzTransCommonObject* object, wxWindow* window, const wxBitmap& picture,
                           const wxBrush& fallback, qzKeptPicture* keep)
{
    if (keep && keep->restore(object, window))
        return;
    qzPaintDC dc(object, window, qzPaintDC::clippedToPaintRegion);
    dc.SetBackground(*wxTRANSPARENT_BRUSH);
    // Declared between dc and gc on purpose: locals are destroyed in reverse order, so the
    // recording ends after the graphics context is gone and while dc still exists, on the early
    // returns too.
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
