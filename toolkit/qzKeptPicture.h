#pragma once
// The picture a paint handler drew, kept so that a repaint while nothing changed copies it into the
// buffer instead of drawing it again (drawing through a graphics context costs far more than a copy).
//
// The owner calls forget() whenever anything its picture depends on changes; a change of the window's
// size forgets it by itself. A picture drawn over what lies beneath (translucent pixels) is only copied
// where the buffer holds what it lay over when it was drawn, so the result is the very pixels a new
// drawing would give.
//
//     if (m_picture.restore(this, this))
//         return;
//     qzPaintDC dc(this, this);
//     ... origin, clip (qzPaintDC::clippedToPaintRegion does both) ...
//     qzKeptPicture::Recording keep(m_picture, dc);
//     ... draw ...
#include <wx/bitmap.h>
#include <wx/region.h>

class wxWindow;
class qzPaintDC;
class qzTransCommonObject;

enum EnumPictureBlend
{
    EPB_OVER_BENEATH = 0,  // composed over the pixels the buffer held
    EPB_REPLACES_BENEATH = 1  // the handler clears its area first: what lay beneath does not matter
};

class qzKeptPicture
{
public:
    explicit qzKeptPicture(EnumPictureBlend blend);

    qzKeptPicture(const qzKeptPicture&) = delete;
    qzKeptPicture& operator=(const qzKeptPicture&) = delete;

    void forget();
    // Puts the kept picture over the object's paint region when it is kept for all of it, then empties the
    // paint region as a paint context does when it ends. False when the handler has to draw.
    bool restore(qzTransCommonObject* object, wxWindow* window);

    // Keeps what the paint context draws into its clipped area, from its construction to its end; nothing
    // when the drawing ends with an exception.
    class Recording
    {
    public:
        Recording(qzKeptPicture& picture, const qzPaintDC& dc);
        ~Recording();

        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;

    private:
        qzKeptPicture& m_picture;
        const qzPaintDC& m_dc;
        wxRegion m_area;  // client coordinates
        bool m_active;
        int m_exceptions;
    };

private:
    bool begin(const qzPaintDC& dc, wxRegion& area);
    void end(const qzPaintDC& dc, const wxRegion& area);
    void fitTo(const wxSize& size);
    bool fits(const wxSize& size) const;

    EnumPictureBlend m_blend;
    wxBitmap m_picture;  // what the handler left in the buffer, at client coordinates
    wxBitmap m_beneath;  // what the buffer held before it drew (pictures drawn over it only)
    wxRegion m_kept;     // client coordinates where both are current
};
