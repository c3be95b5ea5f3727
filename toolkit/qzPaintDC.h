#pragma once
// The drawing context of every paint-action handler: a memory DC on the buffer the object paints
// into, with its origin set so that the handler draws in its own client coordinates.
#include <boost/shared_ptr.hpp>
#include <memory>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

class wxWindow;
class qzTransCommonObject;

class qzPaintDC : public wxMemoryDC
{
public:
    qzPaintDC(qzTransCommonObject* object, wxWindow* window);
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
    const boost::shared_ptr<wxBitmap>& getBuffer() const { return m_buffer; }

private:
    qzTransCommonObject* m_object;
    wxWindow* m_window;
    wxPoint m_origin;
    bool m_clearPaintRegion;
    boost::shared_ptr<wxBitmap> m_buffer;
    wxRegion m_clip;  // buffer coordinates; no data while unclipped
};
