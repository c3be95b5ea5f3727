/*
 * Draws labels, bitmaps and buttons into paint buffers and measures text, using GDI+. A label goes
 * from the paint DC to a graphics context, is drawn on a reused transparent scratch surface and is
 * composed from there onto the buffer. Measuring and drawing share one font and format setup, so
 * that placement agrees with the result. GDI+ starts when a surface is first needed and must
 * outlive the surfaces, which is why a wx module frees them and then stops it. The button pictures
 * are composed once from skin images and kept in globals.
 */
#include "toolkit/qzRenderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/log.h>
#include <wx/module.h>
#include <wx/settings.h>
#include <wx/msw/wrapwin.h>
// GDI+ wants min and max, which the Windows headers were told not to define.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "share/GlobalPath.h"
#include "toolkit/qzPaintDC.h"
#include "toolkit/qzSkinImage.h"
#include "toolkit/qzToolkitLog.h"

// Invalid bitmaps until loadButtonImages fills them; a set whose images are missing stays invalid,
// so check IsOk before use.
wxBitmap btnAddNormal, btnAddHover, btnAddDown;
wxBitmap btnAddFavNormal, btnAddFavHover, btnAddFavDown;
wxBitmap btnCopyToNormal, btnCopyToHover, btnCopyToDown;
wxBitmap btnMoveToNormal, btnMoveToHover, btnMoveToDown;

namespace {

const int kScratchWidth = 820;
const int kScratchHeight = 620;
// Side of the square surface used when the first one has no working graphics.
const int kFallbackSize = 1000;
const std::wstring kToolkitFace(L"\u5B8B\u4F53");

// GDI+ must run before the first measurement and until the renderer has freed its surfaces, which
// happens when wx ends (RendererModule), not when the program's globals are destroyed.
class GdiplusSession
{
public:
    // May be called repeatedly: a non-zero token means that GDI+ is already running.
    bool start()
    {
        if (m_token)
            return true;
        Gdiplus::GdiplusStartupInput input;
        return Gdiplus::GdiplusStartup(&m_token, &input, nullptr) == Gdiplus::Ok;
    }
    void stop()
    {
        if (m_token)
            Gdiplus::GdiplusShutdown(m_token);
        // Zero again, so that a second stop does nothing and a later start works.
        m_token = 0;
    }

private:
    ULONG_PTR m_token = 0;
};

GdiplusSession& gdiplus()
{
    // Made on first use, so it does not depend on the order in which globals are initialised.
    static GdiplusSession session;
    return session;
}

long roundAway(double value)
{
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::lround(value);
}

// One label's GDI+ font, brush and format, made for the call and gone at its end.
struct TextStyle
{
    // The generic typographic format belongs to GDI+, so the member is a clone whose alignment can
    // be changed. It also leaves out the padding that the default format adds around text.
    TextStyle(const wxFont& wxfont, const wxColour& colour)
        : brush(Gdiplus::Color(colour.Alpha(), colour.Red(), colour.Green(), colour.Blue())),
          format(Gdiplus::StringFormat::GenericTypographic())
    {
        format.SetAlignment(Gdiplus::StringAlignmentNear);
        // The font pointer stays null, which usable() reports to the caller.
        if (!wxfont.IsOk())
            return;
        const Gdiplus::REAL points = static_cast<Gdiplus::REAL>(wxfont.GetFractionalPointSize());
        font.reset(new Gdiplus::Font(wxfont.GetFaceName().wc_str(), points, styleOf(wxfont), Gdiplus::UnitPoint));
        // GDI+ knows no substitute names ("MS Shell Dlg", the controls' own font), and a face may be missing
        // altogether: then the substitute, else the toolkit's own face, rather than no label at all.
        if (!font->IsAvailable())
            useFace(realFaceOf(wxfont), points, styleOf(wxfont));
        if (!font->IsAvailable())
            useFace(kToolkitFace, points, styleOf(wxfont));
    }
    void useFace(const std::wstring& face, Gdiplus::REAL points, INT style)
    {
        // An empty name means that no substitute was found; the unavailable font then stays, and
        // the next check turns to the toolkit's face.
        if (!face.empty())
            font.reset(new Gdiplus::Font(face.c_str(), points, style, Gdiplus::UnitPoint));
    }
    // The face GDI puts in place of a substitute name, from the system's list of substitutes, read once
    // per name: labels are drawn far too often to open the registry each time.
    static std::wstring realFaceOf(const wxFont& wxfont)
    {
        static std::map<std::wstring, std::wstring> known;
        const std::wstring name = wxfont.GetFaceName().ToStdWstring();
        const auto found = known.find(name);
        if (found != known.end())
            return found->second;
        // An empty answer is kept too, so a name without a substitute is not looked up again.
        return known[name] = substituteOf(name);
    }
    static std::wstring substituteOf(const std::wstring& name)
    {
        // The 64-bit view first, which a 32-bit process must ask for, then the process's default
        // view.
        for (REGSAM view : {REGSAM(KEY_WOW64_64KEY), REGSAM(0)}) {
            HKEY key = nullptr;
            if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes", 0,
                                KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
                continue;
            wchar_t face[LF_FACESIZE * 2] = L"";
            // One character is held back from the size: registry strings need not end in a null,
            // and the zeroed buffer then supplies it.
            DWORD size = sizeof(face) - sizeof(wchar_t), type = 0;
            const LONG status = ::RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(face), &size);
            ::RegCloseKey(key);
            if (status == ERROR_SUCCESS && type == REG_SZ) {
                const std::wstring real(face);
                // Without a comma, find returns npos and the whole name is kept.
                return real.substr(0, real.find(L','));  // "Face,charset"
            }
        }
        return std::wstring();
    }
    static INT styleOf(const wxFont& font)
    {
        INT style = Gdiplus::FontStyleRegular;
        // Only the exact bold weight and italic style count; other weights and slanted fonts come
        // out regular.
        if (font.GetWeight() == wxFONTWEIGHT_BOLD)
            style |= Gdiplus::FontStyleBold;
        if (font.GetStyle() == wxFONTSTYLE_ITALIC)
            style |= Gdiplus::FontStyleItalic;
        if (font.GetUnderlined())
            style |= Gdiplus::FontStyleUnderline;
        return style;
    }
    bool usable() const { return font && font->IsAvailable(); }

    std::unique_ptr<Gdiplus::Font> font;
    Gdiplus::SolidBrush brush;
    Gdiplus::StringFormat format;
};

Gdiplus::Graphics* nativeOf(wxGraphicsContext& gc)
{
    // The native context is a Gdiplus::Graphics only under this renderer, so the cast below would
    // be wrong for another one; callers get null and draw nothing.
    if (gc.GetRenderer() != wxGraphicsRenderer::GetGDIPlusRenderer())
        return nullptr;
    return static_cast<Gdiplus::Graphics*>(gc.GetNativeContext());
}

}  // namespace

// An off-screen bitmap with a graphics context on it. The graphics pointer is null when the
// context could not be made, so it must be checked before use.
struct qzRenderer::Scratch
{
    Scratch(int width, int height)
        : bitmap(new Gdiplus::Bitmap(width, height, PixelFormat32bppPARGB)),
          graphics(Gdiplus::Graphics::FromImage(bitmap.get()))
    {
        if (graphics && graphics->GetLastStatus() != Gdiplus::Ok)
            graphics.reset();
        // Greyscale smoothing, because ClearType needs an opaque background and this surface is
        // transparent.
        if (graphics)
            graphics->SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    }
    ~Scratch()
    {
        graphics.reset();  // the context before its bitmap
        bitmap.reset();
    }
    // Clears the area from the origin to extent, draws with paint, and composes that area onto target.
    template <class Paint>
    void drawOnto(Gdiplus::Graphics& target, const wxPoint& extent, Paint paint)
    {
        if (extent.x <= 0 || extent.y <= 0)
            return;
        graphics->ResetClip();
        // Clear respects the clip, so an extent of (120,40) wipes only that corner and not the
        // whole surface. The clip also cuts off whatever paint draws beyond it.
        graphics->SetClip(Gdiplus::Rect(0, 0, extent.x, extent.y));
        graphics->Clear(Gdiplus::Color(0, 0, 0, 0));
        paint(*graphics);
        // Both surfaces use the same coordinates, so no offset is needed; extent is therefore the
        // right and bottom edge of the drawing, not its size.
        target.DrawImage(bitmap.get(), 0, 0, 0, 0, extent.x, extent.y, Gdiplus::UnitPixel);
    }

    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    std::unique_ptr<Gdiplus::Graphics> graphics;
};

// With asIs the name is already a path and is returned unchanged; an empty name gives the module
// folder alone.
wxString getImagePath(bool asIs, const wxString& name)
{
    if (asIs)
        return name;
    wxString folder(GlobalPath::getShareModulePath());
    if (name.empty())
        return folder;
    return folder + wxT("./Images/") + name;
}

wxFont getDefaultFont()
{
    static wxFont font;
    // Read again on each call, so a changed system font size is followed; face and weight are then
    // replaced.
    font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetFaceName(wxString(kToolkitFace));
    font.SetWeight(wxFONTWEIGHT_NORMAL);
    return font;
}

qzRenderer::qzRenderer() = default;

qzRenderer::~qzRenderer()
{
    // Finds nothing left after a normal exit, since RendererModule has already freed the surfaces
    // before stopping GDI+.
    freeGraphicsStorage();
}

qzRenderer& qzGetRenderer()
{
    static qzRenderer renderer;
    return renderer;
}

// Returns the surface for drawing and measuring, starting GDI+ and creating it on first use. The
// result is null when neither surface works, and a valid pointer lasts until freeGraphicsStorage.
qzRenderer::Scratch* qzRenderer::scratch()
{
    if (!m_scratch && gdiplus().start())
        m_scratch.reset(new Scratch(kScratchWidth, kScratchHeight));
    if (m_scratch && m_scratch->graphics)
        return m_scratch.get();
    // GDI+ did not start, so a fallback surface could not work either.
    if (!m_scratch)
        return nullptr;
    if (!m_fallback)
        m_fallback.reset(new Scratch(kFallbackSize, kFallbackSize));
    return m_fallback->graphics ? m_fallback.get() : nullptr;
}

void qzRenderer::freeGraphicsStorage()
{
    m_scratch.reset();
    m_fallback.reset();
}

// Gives up two fitting characters for the three dots: "Downloads" with 6 fitting becomes
// "Down...", and with 9 it is returned whole.
wxString qzRenderer::ellipsisText(const wxString& text, int fitted)
{
    if (fitted >= static_cast<int>(text.length()))
        return text;
    // At most two fitting characters leave room for the dots alone.
    return text.substr(0, static_cast<size_t>(std::max(fitted - 2, 0))) + wxT("...");
}

namespace {

// Where a box of size starts on one axis of [start, start + length), by the first of its flags that is set:
// near, far (farInset further in) or centre. A box larger than the length stays at start; no flag gives 0.
double placeOnAxis(int start, int length, int size, int alignment, int nearFlag, int farFlag, int centreFlag,
                   int farInset)
{
    // For start 10, length 100 and size 30: near gives 10, far 80 (79 with an inset of 1) and
    // centre 45. Near wins when several flags are set.
    if (alignment & nearFlag)
        return start;
    if (alignment & farFlag)
        return size < length ? start + length - farInset - size : start;
    if (alignment & centreFlag)
        return size < length ? start + (length - size) / 2.0 : start;
    return 0;
}

}  // namespace

// The result is not rounded, so centred text may start on half a pixel: a box of 31 in a length of
// 100 starts at 34.5.
wxPoint2DDouble qzRenderer::placeText(const wxRect& layout, const wxSize& box, int alignment)
{
    return wxPoint2DDouble(
        placeOnAxis(layout.x, layout.width, box.x, alignment, QZ_ALIGN_LEFT, QZ_ALIGN_RIGHT, QZ_ALIGN_HCENTRE, 0),
        placeOnAxis(layout.y, layout.height, box.y, alignment, QZ_ALIGN_TOP, QZ_ALIGN_BOTTOM, QZ_ALIGN_VCENTRE, 0));
}

wxRect qzRenderer::placeBitmap(const wxRect& rect, const wxSize& size, int alignment, bool stretch)
{
    // A bitmap aligned right or bottom ends on the rectangle's last pixel, one further in than text.
    const double x = placeOnAxis(rect.x, rect.width, size.x, alignment, QZ_ALIGN_LEFT, QZ_ALIGN_RIGHT,
                                 QZ_ALIGN_HCENTRE, 1);
    const double y = placeOnAxis(rect.y, rect.height, size.y, alignment, QZ_ALIGN_TOP, QZ_ALIGN_BOTTOM,
                                 QZ_ALIGN_VCENTRE, 1);
    double width = size.x, height = size.y;
    if (stretch) {
        // The gap before the bitmap is repeated after it. In a width of 100, a left-aligned bitmap
        // grows to 100, while a centred one of 40 has 30 on both sides and keeps its 40.
        width = rect.width - 2 * (x - rect.x);
        height = rect.height - 2 * (y - rect.y);
    }
    return wxRect(roundAway(x), roundAway(y), roundAway(width), roundAway(height));
}

void qzRenderer::drawText(qzPaintDC& dc, const wxString& text, const wxRect& rect, const wxFont& font,
                          const wxColour& colour, int alignment, const qzMargins& margins, bool ellipsis,
                          int backgroundMode, const wxBrush& background)
{
    dc.SetBackground(background);
    dc.SetBackgroundMode(backgroundMode);
    // Null when the DC has no usable buffer; nothing is drawn then.
    std::unique_ptr<wxGraphicsContext> gc = dc.createGraphicsContext();
    if (gc)
        drawTextGC(*gc, text, rect, font, colour, alignment, margins, ellipsis);
}

// Draws one label through the scratch surface, either shortened to fit the layout or placed by its
// alignment flags. Nothing is drawn without GDI+, a surface or a usable font.
void qzRenderer::drawTextGC(wxGraphicsContext& gc, const wxString& text, const wxRect& rect, const wxFont& font,
                            const wxColour& colour, int alignment, const qzMargins& margins, bool ellipsis)
{
    if (text.empty())
        return;
    Gdiplus::Graphics* target = nativeOf(gc);
    Scratch* surface = scratch();
    if (!target || !surface)
        return;
    TextStyle style(font, colour);
    if (!style.usable())
        return;
    const wxRect layout = margins.deflateRect(rect);
    // Right and bottom edges counted from the origin, as drawOnto expects.
    const wxPoint extent(layout.GetLeft() + layout.width, layout.GetTop() + layout.height);
    const Gdiplus::RectF layoutF(layout.x, layout.y, layout.width, layout.height);
    std::wstring shown = text.ToStdWstring();
    if (ellipsis) {
        Gdiplus::RectF bound;
        INT fitted = 0, lines = 0;
        // Only the number of characters that fit the layout is needed here; ellipsisText shortens
        // the label by it.
        surface->graphics->MeasureString(shown.c_str(), static_cast<INT>(shown.size()), style.font.get(), layoutF,
                                         &style.format, &bound, &fitted, &lines);
        shown = ellipsisText(text, fitted).ToStdWstring();
        // Drawn into the layout rectangle from its top left corner; the alignment flags play no
        // part in this branch.
        surface->drawOnto(*target, extent, [&](Gdiplus::Graphics& g) {
            g.DrawString(shown.c_str(), static_cast<INT>(shown.size()), style.font.get(), layoutF, &style.format,
                         &style.brush);
        });
        return;
    }
    const wxPoint2DDouble at = placeText(layout, getTextExtent(text, font, alignment, margins), alignment);
    // Drawn at a point, not into a rectangle, so long text does not wrap; the surface's clip cuts
    // it at the extent.
    surface->drawOnto(*target, extent, [&](Gdiplus::Graphics& g) {
        g.DrawString(shown.c_str(), static_cast<INT>(shown.size()), style.font.get(),
                     Gdiplus::PointF(static_cast<Gdiplus::REAL>(at.m_x), static_cast<Gdiplus::REAL>(at.m_y)),
                     &style.format, &style.brush);
    });
}

// Returns the rounded text size plus the margins: 52.4 by 15.6 with margins of 3 gives 58 by 22.
// Empty or unmeasurable text gives the margins alone, and the alignment has no influence.
wxSize qzRenderer::getTextExtent(const wxString& text, const wxFont& font, int, const qzMargins& margins)
{
    wxSize size(0, 0);
    Scratch* surface = scratch();
    if (surface && !text.empty()) {
        // Measuring ignores the colour; black merely completes the style.
        TextStyle style(font, *wxBLACK);
        const std::wstring measured = text.ToStdWstring();
        Gdiplus::RectF bound;
        if (style.usable() &&
            surface->graphics->MeasureString(measured.c_str(), static_cast<INT>(measured.size()), style.font.get(),
                                             Gdiplus::PointF(0, 0), &style.format, &bound) == Gdiplus::Ok)
            size = wxSize(roundAway(bound.Width), roundAway(bound.Height));
    }
    return wxSize(size.x + margins.left + margins.right, size.y + margins.top + margins.bottom);
}

void qzRenderer::drawBitmap(wxGraphicsContext& gc, const wxBitmap& bitmap, const wxRect& rect, int alignment,
                            bool stretch)
{
    if (!bitmap.IsOk())
        return;
    // The rounded rectangle may differ in size from the bitmap, which is then scaled into it.
    const wxRect at = placeBitmap(rect, bitmap.GetSize(), alignment, stretch);
    gc.DrawBitmap(bitmap, at.x, at.y, at.width, at.height);
}

void qzRenderer::drawButton(qzPaintDC& dc, const wxString& text, const wxBitmap& bitmap, const wxRect& rect,
                            const wxFont& font, const wxColour& colour, int textAlignment, const qzMargins& margins,
                            int bitmapAlignment, bool ellipsis, bool stretch)
{
    {
        // Scoped so that this context is finished before drawText opens another on the same DC;
        // the label then lies over the picture.
        std::unique_ptr<wxGraphicsContext> gc = dc.createGraphicsContext();
        if (gc)
            drawBitmap(*gc, bitmap, rect, bitmapAlignment, stretch);
    }
    drawText(dc, text, rect, font, colour, textAlignment, margins, ellipsis);
}

wxBitmap qzRenderer::composeBitmap(const wxBitmap& background, const wxBitmap& overlay, int alignment, bool stretch)
{
    if (!background.IsOk())
        return wxBitmap();
    // Assigning a wxBitmap only shares its data; taking the full sub-bitmap gives separate pixels,
    // so the background stays unchanged for the next composition.
    wxBitmap copy = background.GetSubBitmap(wxRect(0, 0, background.GetWidth(), background.GetHeight()));
    {
        // The scope ends before the return, so that the bitmap is no longer selected into a DC
        // when the caller gets it.
        wxMemoryDC dc(copy);
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (gc)
            drawBitmap(*gc, overlay, wxRect(0, 0, background.GetWidth(), background.GetHeight()), alignment,
                       stretch);
    }
    return copy;
}

namespace {

// Ties the part of the image names that names an action to its three target globals, ordered
// normal, hover, down like the arrays in loadButtonImages.
struct ComposedAction
{
    const wchar_t* label;
    wxBitmap* states[3];
};

}  // namespace

void qzRenderer::loadButtonImages()
{
    static bool tried = false;
    if (tried)
        return;
    // Set before loading, so a failed attempt is not repeated, or logged, on later calls.
    tried = true;
    const wxBitmap backgrounds[3] = {loadSkinImage(wxT("btnBgNormal.png")), loadSkinImage(wxT("btnBgHover.png")),
                                     loadSkinImage(wxT("btnBgDown.png"))};
    // Each action needs all three backgrounds, so one missing file leaves every composed picture
    // invalid.
    if (!backgrounds[0].IsOk() || !backgrounds[1].IsOk() || !backgrounds[2].IsOk()) {
        QZ_TOOLKIT_LOG(L"Init some button images failed, Image not found");
        return;
    }
    const ComposedAction actions[] = {
        {L"Add", {&btnAddNormal, &btnAddHover, &btnAddDown}},
        {L"AddFav", {&btnAddFavNormal, &btnAddFavHover, &btnAddFavDown}},
        {L"MoveTo", {&btnMoveToNormal, &btnMoveToHover, &btnMoveToDown}},
        {L"CopyTo", {&btnCopyToNormal, &btnCopyToHover, &btnCopyToDown}},
    };
    const wchar_t* const states[3] = {L"normal", L"hover", L"down"};
    for (const ComposedAction& action : actions) {
        wxBitmap labels[3];
        // For the action "Add" and the state "hover" this loads btnTextAdd_hover.png.
        for (int i = 0; i < 3; ++i)
            labels[i] = loadSkinImage(wxString::Format(wxT("btnText%s_%s.png"), action.label, states[i]));
        // An action lacking one label is skipped whole, so a button never has pictures for only
        // some of its states.
        if (!labels[0].IsOk() || !labels[1].IsOk() || !labels[2].IsOk())
            continue;
        for (int i = 0; i < 3; ++i)
            *action.states[i] = composeBitmap(backgrounds[i], labels[i], QZ_ALIGN_CENTRE, false);
    }
}

namespace {

// Frees the renderer's GDI+ objects and the shared pictures while wx and GDI+ still run.
class RendererModule : public wxModule
{
public:
    // Nothing to prepare, as GDI+ starts on demand; returning false would make wx's startup fail.
    bool OnInit() override { return true; }
    void OnExit() override
    {
        // Surfaces go first and GDI+ stops last, because their destructors still call into it.
        qzGetRenderer().freeGraphicsStorage();
        // Releases the pictures now instead of in the globals' destructors, which run after wx has
        // shut down.
        for (wxBitmap* composed : {&btnAddNormal, &btnAddHover, &btnAddDown, &btnAddFavNormal, &btnAddFavHover,
                                   &btnAddFavDown, &btnCopyToNormal, &btnCopyToHover, &btnCopyToDown,
                                   &btnMoveToNormal, &btnMoveToHover, &btnMoveToDown})
            *composed = wxNullBitmap;
        gdiplus().stop();
    }

private:
    wxDECLARE_DYNAMIC_CLASS(RendererModule);
};

// wx finds and creates modules through their class information, so without this OnExit would not
// be called.
wxIMPLEMENT_DYNAMIC_CLASS(RendererModule, wxModule);

}  // namespace
