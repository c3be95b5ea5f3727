/*
 * Opens a memory DC on the bitmap an object paints into and shifts its origin to suit the window.
 * Buffer and origin are chosen by two separate functions that both try the own buffer, then the
 * owner's, then the shared one; their order must stay the same. The origin has to be set before
 * clipping, because clip regions are moved by the stored origin.
 */
#include "toolkit/qzPaintDC.h"

#include <wx/toplevel.h>
#include <wx/window.h>

#include "toolkit/qzAlphaBuffer.h"
#include "toolkit/qzTransCommonObject.h"
#include "toolkit/qzTransGeometry.h"

boost::shared_ptr<wxBitmap> paintBufferOf(qzTransCommonObject* object)
{
    if (!object)
        return boost::shared_ptr<wxBitmap>();
    _bufferPaintingData& data = object->bufferPaintingData();
    if (data.mode == ETBPM_OWN_BUFFER && data.ownBuffer)
        return data.ownBuffer;
    if (data.bufferOwner && data.bufferOwner->getBufferPaintingData().ownBuffer)
        return data.bufferOwner->getBufferPaintingData().ownBuffer;
    _paintBufferData record;
    object->getPaintBuffer(record);
    return record.bufferBitmap;
}

bool paintOriginOf(qzTransCommonObject* object, wxWindow* window, wxPoint& origin)
{
    origin = wxPoint(0, 0);
    if (!object)
        return false;
    _bufferPaintingData& data = object->bufferPaintingData();
    if (data.mode == ETBPM_OWN_BUFFER && data.bufferObject) {
        // The own buffer begins at the scroll position: with a scroll offset of (0,40), client row
        // 40 lands on buffer row 0.
        origin = -data.bufferObject->getScrollOffset();
    } else if (data.bufferOwner && data.bufferOwner->getBufferPaintingData().bufferObject) {
        qzIBufferObject* owner = data.bufferOwner->getBufferPaintingData().bufferObject;
        // A window at (10,50) in an owner scrolled down by 20 starts at (10,30) in the owner's
        // buffer.
        origin = owner->getOffsetIn(window) - owner->getScrollOffset();
    } else {
        if (!window || window->IsTopLevel())
            return false;
        origin = getWindowOffset(window, wxGetTopLevelParent(window));
    }
    return true;
}

qzPaintDC::qzPaintDC(qzTransCommonObject* object, wxWindow* window)
    : m_object(object), m_window(window), m_origin(0, 0), m_clearPaintRegion(true), m_buffer(paintBufferOf(object))
{
    // As a source so that the DC never unshares the bitmap: it must draw into the buffer everyone shares.
    if (m_buffer && m_buffer->IsOk())
        SelectObjectAsSource(*m_buffer);
}

qzPaintDC::qzPaintDC(qzTransCommonObject* object, wxWindow* window, ClipToPaintRegion) : qzPaintDC(object, window)
{
    setBufferOrigin(0, 0);
    clipToPaintRegion(false);
}

qzPaintDC::~qzPaintDC()
{
    // Deselected here because m_buffer is destroyed before the base DC is.
    SelectObject(wxNullBitmap);
    wxRegion* paint = nullptr;
    // Emptied through the pointer, so the object's own region is cleared and the next paint starts
    // without leftovers.
    if (m_clearPaintRegion && m_object && m_object->getPaintRegion(paint))
        *paint = wxRegion();
}

bool qzPaintDC::setBufferOrigin(int dx, int dy)
{
    wxPoint origin;
    if (!paintOriginOf(m_object, m_window, origin))
        return true;
    m_origin = origin + wxPoint(dx, dy);
    SetDeviceOrigin(m_origin.x, m_origin.y);
    return true;
}

void qzPaintDC::setClippingRegionOffset(wxRegion& region)
{
    offsetRegion(region, m_origin);
    m_clip = region;
    SetDeviceClippingRegion(region);
}

void qzPaintDC::clipToPaintRegion(bool copy)
{
    wxRegion* paint = nullptr;
    if (!m_object || !m_object->getPaintRegion(paint) || !paint->IsOk())
        return;
    if (copy) {
        wxRegion moved(*paint);
        setClippingRegionOffset(moved);
    } else {
        // This moves the object's own region, so a second call would shift it twice; with copy set
        // it stays in client coordinates.
        setClippingRegionOffset(*paint);
    }
}

std::unique_ptr<wxGraphicsContext> qzPaintDC::createGraphicsContext()
{
    if (!m_buffer || !m_buffer->IsOk())
        return std::unique_ptr<wxGraphicsContext>();
    return std::unique_ptr<wxGraphicsContext>(wxGraphicsContext::Create(*this));
}

bool qzPaintDC::clearToTransparent()
{
    if (!m_buffer)
        return false;
    // m_clip is already in buffer coordinates, as clearing the bitmap directly bypasses the DC's
    // origin.
    if (m_clip.IsOk())
        return ::clearToTransparent(*m_buffer, m_clip);
    return ::clearToTransparent(*m_buffer, wxRegion(0, 0, m_buffer->GetWidth(), m_buffer->GetHeight()));
}
