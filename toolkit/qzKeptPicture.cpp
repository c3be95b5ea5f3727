/*
 * Saves the pixels a paint handler leaves in the paint buffer and puts them back on a later
 * repaint. A Recording made before drawing calls begin(), which drops the area from m_kept and may
 * save what lies beneath; its end copies the drawn pixels and adds the area again. restore()
 * relies on m_kept, so that region must never cover pixels that are not current.
 */
#include "toolkit/qzKeptPicture.h"

#include <exception>
#include <wx/window.h>

#include "toolkit/qzAlphaBuffer.h"
#include "toolkit/qzPaintDC.h"
#include "toolkit/qzTransCommonObject.h"

namespace {

wxRect clientRectOf(wxWindow* window)
{
    return wxRect(wxPoint(0, 0), window->GetClientSize());
}

}  // namespace

qzKeptPicture::qzKeptPicture(EnumPictureBlend blend) : m_blend(blend)
{
}

void qzKeptPicture::forget()
{
    m_kept = wxRegion();
}

bool qzKeptPicture::fits(const wxSize& size) const
{
    return m_picture.IsOk() && m_picture.GetWidth() == size.x && m_picture.GetHeight() == size.y;
}

// The region is emptied before the bitmaps are replaced, since new bitmaps hold none of the kept
// pixels.
void qzKeptPicture::fitTo(const wxSize& size)
{
    if (fits(size))
        return;
    forget();
    createAlphaBuffer(m_picture, size);
    if (m_blend == EPB_OVER_BENEATH)
        createAlphaBuffer(m_beneath, size);
}

bool qzKeptPicture::restore(qzTransCommonObject* object, wxWindow* window)
{
    if (!object || !window || m_kept.IsEmpty())
        return false;
    const wxRect client = clientRectOf(window);
    if (!fits(client.GetSize())) {
        forget();
        return false;
    }
    wxRegion* paint = nullptr;
    if (!object->getPaintRegion(paint))
        return false;
    wxRegion area = paint->IsOk() ? *paint : wxRegion(client);
    area.Intersect(client);
    // One pixel of the area outside m_kept is enough to make the handler draw all of it.
    wxRegion missing(area);
    missing.Subtract(m_kept);
    if (area.IsEmpty() || !missing.IsEmpty())
        return false;
    const boost::shared_ptr<wxBitmap> buffer = paintBufferOf(object);
    if (!buffer || !buffer->IsOk())
        return false;
    wxPoint origin;
    paintOriginOf(object, window, origin);
    if (m_blend == EPB_OVER_BENEATH && !samePixels(*buffer, m_beneath, area, origin))
        return false;
    if (!copyPixels(*buffer, m_picture, area, origin))
        return false;
    *paint = wxRegion();
    return true;
}

bool qzKeptPicture::begin(const qzPaintDC& dc, wxRegion& area)
{
    wxWindow* window = dc.getWindow();
    const boost::shared_ptr<wxBitmap>& buffer = dc.getBuffer();
    if (!window || !buffer || !buffer->IsOk())
        return false;
    // restore() puts the picture at the paint origin: a handler that shifts its drawing is not kept.
    wxPoint origin;
    paintOriginOf(dc.getObject(), window, origin);
    if (origin != dc.getOrigin())
        return false;
    const wxRect client = clientRectOf(window);
    area = wxRegion(client);
    // The clip region is in buffer coordinates: with the origin at (10, 5), buffer pixel (10, 5)
    // is client (0, 0).
    if (dc.getClipRegion().IsOk()) {
        area = dc.getClipRegion();
        area.Offset(-origin);
        area.Intersect(client);
    }
    // Only what lies in the buffer is copied: the rest was never drawn and must not count as kept.
    area.Intersect(wxRect(-origin, buffer->GetSize()));
    if (area.IsEmpty())
        return false;
    fitTo(client.GetSize());
    m_kept.Subtract(area);  // until the drawing has ended
    if (m_blend == EPB_REPLACES_BENEATH)
        return true;
    wxRegion inBuffer(area);
    inBuffer.Offset(origin);
    // A failed copy leaves the area out of m_kept, and the Recording stays inactive.
    return copyPixels(m_beneath, *buffer, inBuffer, -origin);
}

void qzKeptPicture::end(const qzPaintDC& dc, const wxRegion& area)
{
    wxRegion inBuffer(area);
    inBuffer.Offset(dc.getOrigin());
    if (copyPixels(m_picture, *dc.getBuffer(), inBuffer, -dc.getOrigin()))
        m_kept.Union(area);
}

qzKeptPicture::Recording::Recording(qzKeptPicture& picture, const qzPaintDC& dc)
    : m_picture(picture), m_dc(dc), m_active(false), m_exceptions(std::uncaught_exceptions())
{
    m_active = m_picture.begin(m_dc, m_area);
}

// Comparing counts rather than testing for zero lets a drawing made during stack unwinding be kept
// too. The dc must still exist here, so declare the Recording after it.
qzKeptPicture::Recording::~Recording()
{
    if (m_active && std::uncaught_exceptions() == m_exceptions)
        m_picture.end(m_dc, m_area);
}
