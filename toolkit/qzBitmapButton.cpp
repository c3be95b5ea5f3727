/*
 * Paints a native bitmap button into the buffer with a picture chosen by its state. The mouse
 * handlers keep the pressed and outside flags and skip their events so that the native button
 * still works; the paint handler reads those flags through virtual methods, which lets a derived
 * button change what counts as pressed. A bit set records which state bitmaps the caller supplied,
 * and only those are drawn.
 */
#include "toolkit/qzBitmapButton.h"

#include <memory>
#include <wx/graphics.h>

#include "toolkit/qzCursorOver.h"
#include "toolkit/qzPaintDC.h"
#include "toolkit/qzSkinImage.h"

qzBitmapButton::qzBitmapButton(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                               const wxBitmap& bitmap, const wxPoint& pos, const wxSize& size, long style,
                               const wxValidator& validator, const wxString& name)
    : wxBitmapButton(parent, id, bitmap, pos, size, style | wxBORDER_NONE, validator, name),
      qzTransChild(parentObject, this, transparent, ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR),
      m_pressed(false),
      m_mouseOutside(true)
{
    // While the base class is being constructed its calls cannot reach this class's DoSetBitmap,
    // so the bitmap given here has to be recorded by hand.
    if (bitmap.IsOk())
        m_setStates.set(State_Normal);
    Bind(qzEVT_PAINT_ACTION, &qzBitmapButton::onPaintAction, this);
    Bind(wxEVT_LEFT_DOWN, &qzBitmapButton::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &qzBitmapButton::onLeftUp, this);
    Bind(wxEVT_ENTER_WINDOW, &qzBitmapButton::onEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &qzBitmapButton::onLeave, this);
}

bool qzBitmapButton::Enable(bool enable)
{
    // A disabled window gets no mouse-up, so the flag would otherwise still be set when the button
    // is enabled again.
    if (!enable)
        m_pressed = false;
    return wxBitmapButton::Enable(enable);
}

bool qzBitmapButton::hasFocus()
{
    return FindFocus() == this;
}

bool qzBitmapButton::isPressed()
{
    return m_pressed;
}

bool qzBitmapButton::isMouseOutside()
{
    return m_mouseOutside;
}

void qzBitmapButton::DoSetBitmap(const wxBitmapBundle& bitmap, State which)
{
    // An invalid bitmap clears the bit, and the state falls back to a later one in stateBitmap.
    m_setStates.set(which, bitmap.IsOk());
    wxBitmapButton::DoSetBitmap(bitmap, which);
}

wxBitmap qzBitmapButton::stateBitmapIfSet(State which) const
{
    return m_setStates.test(which) ? DoGetBitmap(which) : wxBitmap();
}

bool qzBitmapButton::isHovered()
{
    return qzIsCursorOver(this) && !isMouseOutside();
}

// A state without a bitmap of its own falls through to the next test: a disabled button with only
// a normal bitmap gets the normal one. The result is null when that is missing too, and then no
// picture is drawn.
wxBitmap qzBitmapButton::stateBitmap()
{
    if (!IsEnabled()) {
        wxBitmap disabled = stateBitmapIfSet(State_Disabled);
        if (disabled.IsOk())
            return disabled;
    }
    if (isPressed()) {
        wxBitmap pressed = stateBitmapIfSet(State_Pressed);
        if (pressed.IsOk())
            return pressed;
    }
    if (isHovered()) {
        wxBitmap hover = stateBitmapIfSet(State_Current);
        if (hover.IsOk())
            return hover;
    }
    return stateBitmapIfSet(State_Normal);
}

void qzBitmapButton::onPaintAction(qzPaintActionEvent&)
{
    qzPaintDC dc(this, this, qzPaintDC::clippedToPaintRegion);
    dc.SetBackground(*wxTRANSPARENT_BRUSH);
    const wxBitmap bitmap = stateBitmap();
    std::unique_ptr<wxGraphicsContext> gc = dc.createGraphicsContext();
    if (!gc)
        return;
    const wxSize size = GetClientSize();
    // An opaque button covers its whole area first, so the see-through parts of the bitmap show
    // black and not older pixels.
    if (!isTransparent())
        fillArea(*gc, wxRect(size), *wxBLACK);
    if (bitmap.IsOk())
        gc->DrawBitmap(bitmap, 0, 0, size.x, size.y);
}

void qzBitmapButton::onLeftDown(wxMouseEvent& event)
{
    setPressed(true);
    event.Skip();
}

void qzBitmapButton::onLeftUp(wxMouseEvent& event)
{
    setPressed(false);
    event.Skip();
}

// The native button draws its pushed state straight onto its window, past the buffer, and asks for no
// repaint: without one the pressed look would never be seen. A toggled button looks pressed already.
void qzBitmapButton::setPressed(bool pressed)
{
    // Compared through the virtual isPressed() and not m_pressed, so only a change of look causes
    // a repaint.
    const bool looked = isPressed();
    m_pressed = pressed;
    if (isPressed() != looked)
        Refresh();
}

void qzBitmapButton::onEnter(wxMouseEvent& event)
{
    m_mouseOutside = false;
    event.Skip();
}

void qzBitmapButton::onLeave(wxMouseEvent& event)
{
    m_mouseOutside = true;
    event.Skip();
}
