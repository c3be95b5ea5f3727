#pragma once
// The toolkit's one place for drawing labels and pictures into per-pixel-alpha buffers. GDI loses
// alpha when it draws text into a 32-bit buffer, so every label is drawn with GDI+ into a transparent
// scratch surface and composed onto the target.
#include <memory>
#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/font.h>
#include <wx/geometry.h>
#include <wx/renderer.h>
#include <wx/string.h>

#include "toolkit/qzMargins.h"

class wxGraphicsContext;
class qzPaintDC;

// Alignment flags shared by the renderer, the layouts and the controls.
enum EnumQzAlignment
{
    QZ_ALIGN_LEFT = 1,
    QZ_ALIGN_RIGHT = 2,
    QZ_ALIGN_HCENTRE = 4,
    QZ_ALIGN_TOP = 8,
    QZ_ALIGN_BOTTOM = 0x10,
    QZ_ALIGN_VCENTRE = 0x20,
    QZ_ALIGN_CENTRE = QZ_ALIGN_HCENTRE | QZ_ALIGN_VCENTRE
};

// Full path of a skin picture in the "Images" folder beside share's module; asIs gives name unchanged.
wxString getImagePath(bool asIs, const wxString& name);
// The system font with the toolkit's face and normal weight.
wxFont getDefaultFont();

class qzRenderer : public wxDelegateRendererNative
{
public:
    qzRenderer();
    ~qzRenderer() override;
    qzRenderer(const qzRenderer&) = delete;
    qzRenderer& operator=(const qzRenderer&) = delete;

    void drawText(qzPaintDC& dc, const wxString& text, const wxRect& rect, const wxFont& font,
                  const wxColour& colour, int alignment, const qzMargins& margins, bool ellipsis,
                  int backgroundMode = wxBRUSHSTYLE_TRANSPARENT, const wxBrush& background = *wxTRANSPARENT_BRUSH);
    void drawTextGC(wxGraphicsContext& gc, const wxString& text, const wxRect& rect, const wxFont& font,
                    const wxColour& colour, int alignment, const qzMargins& margins, bool ellipsis);
    wxSize getTextExtent(const wxString& text, const wxFont& font, int alignment, const qzMargins& margins);
    void drawBitmap(wxGraphicsContext& gc, const wxBitmap& bitmap, const wxRect& rect, int alignment, bool stretch);
    void drawButton(qzPaintDC& dc, const wxString& text, const wxBitmap& bitmap, const wxRect& rect,
                    const wxFont& font, const wxColour& colour, int textAlignment, const qzMargins& margins,
                    int bitmapAlignment, bool ellipsis, bool stretch);
    wxBitmap composeBitmap(const wxBitmap& background, const wxBitmap& overlay, int alignment, bool stretch);
    // Composes the shared button pictures; only the first call does anything, whatever its outcome.
    void loadButtonImages();
    void freeGraphicsStorage();

    // Where drawBitmap puts a picture of bitmapSize in rect (right and bottom one pixel further in than text).
    static wxRect placeBitmap(const wxRect& rect, const wxSize& bitmapSize, int alignment, bool stretch);
    // Where a placed label of the measured box (margins included) starts inside the layout rectangle.
    static wxPoint2DDouble placeText(const wxRect& layout, const wxSize& box, int alignment);
    // The text drawn with an ellipsis when fitted of its characters fit.
    static wxString ellipsisText(const wxString& text, int fitted);

private:
    struct Scratch;
    Scratch* scratch();

    std::unique_ptr<Scratch> m_scratch;
    std::unique_ptr<Scratch> m_fallback;  // used when the scratch surface has no drawing context
};

qzRenderer& qzGetRenderer();

// The composed add, add-to-favourites, copy-to and move-to buttons; empty until loadButtonImages.
extern wxBitmap btnAddNormal, btnAddHover, btnAddDown;
extern wxBitmap btnAddFavNormal, btnAddFavHover, btnAddFavDown;
extern wxBitmap btnCopyToNormal, btnCopyToHover, btnCopyToDown;
extern wxBitmap btnMoveToNormal, btnMoveToHover, btnMoveToDown;
