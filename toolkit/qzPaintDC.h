#pragma once
// The drawing context of every paint-action handler: a memory DC on the buffer the object paints
// into, with its origin set so that the handler draws in its own client coordinates.
#include <boost/shared_ptr.hpp>
#include <memory>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

class wxWindow;
class qzTransCommonObject;

// The buffer an object's paint handler draws into: the object's own buffer, else its buffer owner's,
// else the shared one.
boost::shared_ptr<wxBitmap> paintBufferOf(qzTransCommonObject* object);
// Where window's client origin lies in that buffer. False, with (0,0), for a top-level window painting
// into the shared buffer (its client area is the buffer) and without an object.
bool paintOriginOf(qzTransCommonObject* object, wxWindow* window, wxPoint& origin);

class qzPaintDC : public wxMemoryDC
{
public:
    // The start most handlers share: drawing in the window's client coordinates, clipped to the paint
    // region (which is moved into buffer coordinates in place).
    enum ClipToPaintRegion { clippedToPaintRegion };

    qzPaintDC(qzTransCommonObject* object, wxWindow* window);
    qzPaintDC(qzTransCommonObject* object, wxWindow* window, ClipToPaintRegion);
    ~qzPaintDC() override;

    bool setBufferOrigin(int dx, int dy);
    // Moves region (in place) into buffer coordinates and clips to it.
    void setClippingRegionOffset(wxRegion& region);
    void clipToPaintRegion(bool copy);
    std::unique_ptr<wxGraphicsContext> createGraphicsContext();
    // Makes the clipped area (everything when unclipped) fully transparent.
    bool clearToTransparent();

    void setClearPaintRegion(bool clear) { m_clearPaintRegion = clear; }
    bool getClearPaintRegion() const { return m_clearPaintRegion; }
    wxPoint getOrigin() const { return m_origin; }
    // The clipping region in buffer coordinates; no data while unclipped.
    const wxRegion& getClipRegion() const { return m_clip; }
    wxWindow* getWindow() const { return m_window; }
    qzTransCommonObject* getObject() const { return m_object; }
    const boost::shared_ptr<wxBitmap>& getBuffer() const { return m_buffer; }

private:
    qzTransCommonObject* m_object;
    wxWindow* m_window;
    wxPoint m_origin;
    bool m_clearPaintRegion;
    boost::shared_ptr<wxBitmap> m_buffer;
    wxRegion m_clip;  // buffer coordinates; no data while unclipped
};
