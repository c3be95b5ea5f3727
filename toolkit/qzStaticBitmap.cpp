/*
 * Shows a picture in a state-coloured frame and swaps between two prepared sizes of it. Mouse,
 * focus and setEnlarged calls change the state and then ask for a repaint through repaint(), and
 * onPaintAction later draws from whatever the state is at that time. m_display holds the picture
 * for the present size and m_alternate the one for the other size, or nothing until it is needed.
 * enlarge() and shrink() must therefore change the window size, the two pictures and m_enlarged
 * together.
 */
#include "toolkit/qzStaticBitmap.h"

#include <memory>
#include <wx/graphics.h>
#include <wx/msw/wrapwin.h>

#include "toolkit/qzCursorOver.h"
#include "toolkit/qzPaintDC.h"
#include "toolkit/qzPaintScheduleEvent.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzSkinImage.h"
#include "toolkit/qzTransGeometry.h"

// With alpha 0 the frame is invisible until a colour is set, yet the default size still keeps one
// pixel free on each side of the picture.
const wxColour qzDefaultFrameColour(0, 0, 0, 0);
const wxSize qzDefaultFrameSize(1, 1);

wxImage fitImage(const wxImage& image, const wxSize& size)
{
    if (!image.IsOk() || image.GetSize() == size || size.x <= 0 || size.y <= 0)
        return image.Copy();
    const double w = image.GetWidth(), h = image.GetHeight();
    // The side that needs the stronger reduction decides. For 200x100 into 50x50 the ratios are 2
    // for the height and 4 for the width, so the width is used and the result is 50x25.
    wxSize fitted = h / size.y >= w / size.x ? wxSize(static_cast<int>(w * size.y / h), size.y)
                                             : wxSize(size.x, static_cast<int>(size.x * h / w));
    // Truncation can give 0 for a very flat image: 1000x2 into 100x100 gives a height of 0.2,
    // which becomes 0 and is raised to 1.
    fitted.x = std::max(fitted.x, 1);
    fitted.y = std::max(fitted.y, 1);
    return image.Scale(fitted.x, fitted.y, wxIMAGE_QUALITY_HIGH);
}

// A size without positive sides leaves the pixels unscaled, but a valid bitmap still comes back as
// a new 32-bit one.
wxBitmap scaleBitmap(const wxBitmap& bitmap, const wxSize& size, bool keepAspect)
{
    if (!bitmap.IsOk())
        return bitmap;
    wxImage image = bitmap.ConvertToImage();
    if (!image.IsOk())
        return wxNullBitmap;
    if (keepAspect)
        image = fitImage(image, size);
    else if (size.x > 0 && size.y > 0)
        image = image.Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image, 32);
}

namespace {

bool hasNoArea(const wxSize& size)
{
    return size.x == 0 || size.y == 0;
}

// Calls with an int radius choose this overload over the one taking a double in qzSkinImage.h.
void addOutline(wxGraphicsPath& path, const wxRect& rect, int radius)
{
    if (radius > 0)
        path.AddRoundedRectangle(rect.x, rect.y, rect.width, rect.height, radius);
    else
        path.AddRectangle(rect.x, rect.y, rect.width, rect.height);
}

wxRegion roundedRegion(int left, int top, int right, int bottom, int radius)
{
    // Windows expects the full width and height of the corner ellipse, hence twice the radius. The
    // wxRegion takes over the handle and deletes it.
    return wxRegion(reinterpret_cast<WXHRGN>(::CreateRoundRectRgn(left, top, right, bottom, 2 * radius, 2 * radius)));
}

}  // namespace

qzStaticBitmap::qzStaticBitmap(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                               const wxBitmap& bitmap, const wxPoint& pos, const wxSize& size, long style,
                               const wxString& name)
    : wxStaticBitmap(parent, id, wxNullBitmap, pos, size, style | wxBORDER_NONE, name),
      qzTransChild(parentObject, this, transparent, ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR),
      m_hoverColour(qzDefaultFrameColour),
      m_pressedColour(qzDefaultFrameColour),
      m_focusColour(qzDefaultFrameColour),
      m_normalColour(qzDefaultFrameColour),
      m_frameSize(qzDefaultFrameSize),
      m_alignment(QZ_ALIGN_CENTRE),
      m_scale(false),
      m_enlarged(false),
      m_locked(false),
      m_roundCorner(false),
      m_cornerRadius(0),
      m_backgroundBrush(*wxBLACK_BRUSH),
      m_pressed(false),
      m_mouseOutside(true)
{
    SetBackgroundColour(*wxBLACK);
    Bind(wxEVT_LEFT_DOWN, &qzStaticBitmap::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &qzStaticBitmap::onLeftUp, this);
    Bind(wxEVT_SET_FOCUS, &qzStaticBitmap::onFocus, this);
    Bind(wxEVT_KILL_FOCUS, &qzStaticBitmap::onFocus, this);
    Bind(wxEVT_ENTER_WINDOW, &qzStaticBitmap::onEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &qzStaticBitmap::onLeave, this);
    Bind(qzEVT_PAINT_ACTION, &qzStaticBitmap::onPaintAction, this);
    // Comes last because SetBitmap reads the scale, margin and enlarged state. The base class was
    // given no picture; GetBitmap() answers from m_display instead.
    SetBitmap(bitmap);
}

bool qzStaticBitmap::Destroy()
{
    delayRefresh(wxRegion(getContentRect(false)));
    return wxStaticBitmap::Destroy();
}

bool qzStaticBitmap::Show(bool show)
{
    return wxStaticBitmap::Show(show);
}

void qzStaticBitmap::setBorderColour(const wxColour& colour)
{
    m_hoverColour = m_pressedColour = m_focusColour = m_normalColour = colour;
}

// Only stores the values, so the new shape shows at the next paint. The radius has no effect while
// on is false.
void qzStaticBitmap::setRoundCorner(bool on, int radius)
{
    m_roundCorner = on;
    m_cornerRadius = radius;
}

void qzStaticBitmap::setMargins(const qzMargins& margins)
{
    m_margins = margins;
    // This picture was fitted to the old margins. From the normal size, the next enlarge() scales
    // a new one from m_display; calling SetBitmap after setMargins scales it from the full picture
    // instead.
    m_alternate = wxNullBitmap;
}

void qzStaticBitmap::SetBitmap(const wxBitmapBundle& bundle)
{
    const wxBitmap bitmap = bundle.IsOk() ? bundle.GetBitmap(bundle.GetDefaultSize()) : wxBitmap();
    const wxSize client = GetClientSize();
    // With m_scale the normal size shows the bitmap unscaled and only the enlarged size is fitted.
    // The enlarged picture is left for enlarge() to make when first needed.
    if (m_scale) {
        m_display = m_enlarged ? scaleBitmap(bitmap, client, true) : bitmap;
        m_alternate = m_enlarged ? bitmap : wxNullBitmap;
    } else if (m_enlarged) {
        m_display = scaleBitmap(bitmap, client, true);
        m_alternate = scaleBitmap(bitmap, m_savedRect.GetSize(), true);
    } else {
        m_display = scaleBitmap(bitmap, client, true);
        const bool noMargins = m_margins.left == 0 && m_margins.top == 0 && m_margins.right == 0 &&
                               m_margins.bottom == 0;
        // Without margins enlarge() finds nothing to grow and never swaps, so a second picture
        // would be wasted.
        m_alternate = noMargins ? wxNullBitmap : scaleBitmap(bitmap, getContentRect(true).GetSize(), true);
    }
    repaint(wxRegion(clientRect()), false);
}

wxBitmap qzStaticBitmap::GetBitmap() const
{
    return m_display;
}

wxRect qzStaticBitmap::clientRect() const
{
    const wxSize size = GetClientSize();
    return wxRect(0, 0, size.x, size.y);
}

wxRect qzStaticBitmap::contentRect() const
{
    const wxSize size = GetClientSize();
    // A 100x60 client area with a 1x1 frame leaves a content of 98x58 at (1, 1).
    return wxRect(m_frameSize.x, m_frameSize.y, size.x - 2 * m_frameSize.x, size.y - 2 * m_frameSize.y);
}

wxRegion qzStaticBitmap::frameRing() const
{
    wxRegion ring(clientRect());
    ring.Subtract(contentRect());
    return ring;
}

wxRect qzStaticBitmap::getContentRect(bool enlarged)
{
    if (enlarged)
        return m_enlarged ? clientRect() : m_margins.inflateRect(clientRect());
    return m_enlarged ? m_savedRect : clientRect();
}

wxRect qzStaticBitmap::getDisplayRect(bool enlarged)
{
    const wxRect screen = GetScreenRect();
    if (enlarged && !m_enlarged)
        return m_margins.inflateRect(screen);
    if (!enlarged && m_enlarged)
        return m_margins.deflateRect(screen);
    return screen;
}

bool qzStaticBitmap::isMouseOver()
{
    return qzIsCursorOver(this);
}

bool qzStaticBitmap::setEnlarged(bool on)
{
    if (on && !m_enlarged && !m_locked) {
        // The lock is set before enlarge(), which otherwise demands the cursor over the control,
        // and cleared before shrink(), which refuses while it is set. A control already enlarged
        // by hovering takes no lock, so it still shrinks when the mouse leaves.
        m_locked = true;
        enlarge();
    } else if (!on && m_locked) {
        m_locked = false;
        shrink();
    }
    return true;
}

void qzStaticBitmap::enlarge()
{
    if ((!m_locked && !isMouseOver()) || m_enlarged)
        return;
    m_savedRect = GetRect();
    // Must run while m_enlarged is false, since getContentRect(true) then adds the margins. The
    // result is in client coordinates and the offset moves it into the parent's, as SetSize needs.
    wxRect grown = getContentRect(true);
    grown.Offset(GetPosition());
    if (grown == m_savedRect) {
        // Nothing to grow: only the frame can look different, and the control stays in its normal
        // state.
        repaint(frameRing(), false);
        return;
    }
    SetSize(grown, wxSIZE_AUTO);
    if (m_alternate.IsOk()) {
        std::swap(m_display, m_alternate);
    } else {
        m_alternate = m_display;
        m_display = scaleBitmap(m_alternate, grown.GetSize(), true);
    }
    m_enlarged = true;
    Raise();
    refreshRect(clientRect(), false, false);
    setFloating(true);
}

void qzStaticBitmap::shrink()
{
    // The real cursor position counts, so a leave event that arrives with the cursor still over
    // the control changes nothing. After setEnlarged(false) under the cursor, the later leave
    // event does the shrinking.
    if (m_locked || isMouseOver())
        return;
    if (!m_enlarged) {
        repaint(frameRing(), false);
        return;
    }
    // Has to come before SetSize: afterwards clientRect() is the small area, and the strip given
    // up around it would not be refreshed.
    delayRefresh(wxRegion(clientRect()));
    SetSize(m_savedRect, wxSIZE_AUTO);
    std::swap(m_display, m_alternate);
    m_enlarged = false;
    setFloating(false);
}

void qzStaticBitmap::repaint(const wxRegion& region, bool immediate)
{
    // At normal size the region just joins the delayed refresh. An enlarged control sends its own
    // schedule event instead, queued unless immediate is set.
    if (!immediate && !m_enlarged) {
        delayRefresh(region);
        return;
    }
    qzPaintScheduleEvent event(qzEVT_PAINT_SCHEDULE, GetId());
    event.SetEventObject(this);
    event.setMode(EPSM_BOTH);
    event.setRegion(region);
    event.setSendPaintScreen(2);
    event.setApplyRgn(true);
    if (immediate)
        GetEventHandler()->ProcessEvent(event);
    else
        GetEventHandler()->AddPendingEvent(event);
}

void qzStaticBitmap::onLeftDown(wxMouseEvent& event)
{
    m_pressed = true;
    repaint(frameRing(), false);
    event.Skip();
}

void qzStaticBitmap::onLeftUp(wxMouseEvent& event)
{
    m_pressed = false;
    repaint(frameRing(), false);
    event.Skip();
}

void qzStaticBitmap::onFocus(wxFocusEvent& event)
{
    // Serves both gaining and losing focus; no flag is kept because frameColour() asks for the
    // focus at paint time.
    repaint(frameRing(), false);
    event.Skip();
}

void qzStaticBitmap::onEnter(wxMouseEvent& event)
{
    m_mouseOutside = false;
    enlarge();
    event.Skip();
}

void qzStaticBitmap::onLeave(wxMouseEvent& event)
{
    m_mouseOutside = true;
    shrink();
    event.Skip();
}

wxColour qzStaticBitmap::frameColour()
{
    // The first match wins, so a focused control under the cursor shows the hover colour, and a
    // pressed one the pressed colour. Hover needs both an enter event and the cursor really being
    // there.
    if (m_pressed)
        return m_pressedColour;
    if (qzIsCursorOver(this) && !m_mouseOutside)
        return m_hoverColour;
    if (FindFocus() == this)
        return m_focusColour;
    return m_normalColour;
}

void qzStaticBitmap::onPaintAction(qzPaintActionEvent&)
{
    wxRegion* paint = nullptr;
    if (!getPaintRegion(paint) || !hasArea(*paint))
        return;
    qzPaintDC dc(this, this);
    dc.setBufferOrigin(0, 0);
    const wxSize client = GetClientSize();
    if (m_roundCorner)
        paint->Intersect(roundedRegion(0, 0, client.x + 1, client.y + 1, m_cornerRadius));
    const wxRect content = contentRect();
    // When only the frame ring is due, the region misses the content and the picture is not drawn
    // again.
    const bool drawPicture = paint->Contains(content) != wxOutRegion && GetBitmap().IsOk();
    dc.setClippingRegionOffset(*paint);
    dc.SetBackground(*wxTRANSPARENT_BRUSH);
    std::unique_ptr<wxGraphicsContext> gc = dc.createGraphicsContext();
    if (!gc)
        return;
    if (!isTransparent())
        fillArea(*gc, wxRect(client), *wxBLACK);
    // The ring is filled, not stroked: a stroke of the graphics context lands half a pixel off the edge.
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->SetBrush(m_backgroundBrush);
    wxGraphicsPath outline = gc->CreatePath();
    addOutline(outline, wxRect(client), m_roundCorner ? m_cornerRadius : 0);
    gc->FillPath(outline);
    if (!hasNoArea(m_frameSize)) {
        wxGraphicsPath ring = gc->CreatePath();
        addOutline(ring, wxRect(client), m_roundCorner ? m_cornerRadius : 0);
        // Under the odd-even rule the inside lies within both outlines and stays unfilled, leaving
        // just the ring. The inner radius is reduced by the frame width: 8 with a frame of 2 gives
        // 6.
        addOutline(ring, content, m_roundCorner ? std::max(m_cornerRadius - m_frameSize.x, 0) : 0);
        gc->SetBrush(wxBrush(frameColour()));
        gc->FillPath(ring, wxODDEVEN_RULE);
        if (m_roundCorner)
            gc->Clip(roundedRegion(1, 1, client.x - 3, client.y - 3, m_cornerRadius));
        else
            gc->Clip(content.x, content.y, content.width, content.height);
    }
    if (!drawPicture)
        return;
    // Scaled, the picture keeps its prepared size and sits by the alignment; else it fills the content.
    if (m_scale)
        qzGetRenderer().drawBitmap(*gc, m_display, content, m_alignment, false);
    else
        gc->DrawBitmap(m_display, content.x, content.y, content.width, content.height);
}
