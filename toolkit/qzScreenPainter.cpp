/*
 * Copies the changed part of a window's alpha buffer to the screen as a layered window. While
 * enabled, a painter answers paint-screen events by calling paintBufferToScreen, which takes the
 * copy region, pushes the buffer and reports to the observer. The object's ScreenState links one
 * push to the next: it tells whether the screen matches the buffer and where the window was. A
 * partial push is allowed only while that record holds.
 */
#include "toolkit/qzScreenPainter.h"

#include <wx/window.h>
#include <wx/msw/wrapwin.h>

#include "toolkit/qzAlphaBuffer.h"
#include "toolkit/qzBitmapSelection.h"
#include "toolkit/qzLayeredUpdate.h"
#include "toolkit/qzPaintScreenEvent.h"
#include "toolkit/qzTransWindow.h"

namespace {

std::function<void(const qzScreenPush&)>& pushObserver()
{
    static std::function<void(const qzScreenPush&)> observer;
    return observer;
}

void clearOutsideShape(qzTransWindow* object, wxWindow* window, wxBitmap& buffer)
{
    wxRegion outside(window->GetClientRect());
    outside.Subtract(object->getShapeRegion());
    clearToTransparent(buffer, outside);
}

}  // namespace

void setScreenPushObserver(std::function<void(const qzScreenPush&)> observer)
{
    pushObserver() = observer;
}

qzScreenPainter::qzScreenPainter(qzTransWindow* object, wxWindow* window)
    : m_object(object), m_window(window), m_connected(false)
{
}

qzScreenPainter::~qzScreenPainter()
{
    // Unbinds the handlers, so the window cannot call a destroyed painter.
    enable(false);
}

void qzScreenPainter::enable(bool on)
{
    // Enabling twice would otherwise bind the handlers twice and run them twice for each event.
    if (!m_window || on == m_connected)
        return;
    if (on) {
        m_window->Bind(qzEVT_PAINT_SCREEN, &qzScreenPainter::onPaintScreen, this);
        m_window->Bind(wxEVT_SHOW, &qzScreenPainter::onShow, this);
    } else {
        m_window->Unbind(qzEVT_PAINT_SCREEN, &qzScreenPainter::onPaintScreen, this);
        m_window->Unbind(wxEVT_SHOW, &qzScreenPainter::onShow, this);
    }
    m_connected = on;
}

void qzScreenPainter::onShow(wxShowEvent& event)
{
    // Hiding makes the next push a whole one.
    if (!event.IsShown() && m_object)
        m_object->screenState().current = false;
    event.Skip();
}

void qzScreenPainter::onPaintScreen(qzPaintScreenEvent&)
{
    if (m_window && m_window->IsShown())
        paintBufferToScreen(m_object, m_window);
}

void paintBufferToScreen(qzTransWindow* object, wxWindow* window)
{
    if (!object || !window)
        return;
    _paintBufferData record;
    object->getPaintBuffer(record);
    if (!record.copyRegion || !record.bufferBitmap)
        return;
    // The bounding box is pushed, not the exact region: 10 by 10 changes at (0, 0) and (90, 40)
    // give one area of 100 by 50. A region that is not valid counts as empty.
    const wxRect changed = record.copyRegion->IsOk() ? record.copyRegion->GetBox() : wxRect();
    *record.copyRegion = wxRegion();
    if (changed.width <= 0 || changed.height <= 0)
        return;
    const HWND hwnd = static_cast<HWND>(window->GetHWND());
    qzTransWindow::ScreenState& state = object->screenState();
    if (!::IsWindowVisible(hwnd)) {
        state.current = false;  // the area taken now never reaches the screen
        return;
    }
    if (object->isShapeUsed())
        clearOutsideShape(object, window, *record.bufferBitmap);

    RECT outer;
    ::GetWindowRect(hwnd, &outer);
    const wxRect windowRect(outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top);
    POINT destination = {windowRect.x, windowRect.y};
    SIZE size = {windowRect.width, windowRect.height};
    POINT source = {0, 0};
    // The constant alpha of 255 leaves the buffer's own per-pixel alpha to decide; AC_SRC_ALPHA
    // expects colours already multiplied by it.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const wxRect dirty = wxRect(changed).Intersect(wxRect(0, 0, windowRect.width, windowRect.height));

    HDC screen = ::GetDC(nullptr);
    qzBitmapSelection memory(*record.bufferBitmap);
    // A dirty rectangle is enough only if the rest of the screen image is still right, so a first
    // push, a move or a resize sends everything, as does a system without the indirect call.
    bool whole = !state.current || state.windowRect != windowRect || !qzUpdateLayeredIndirect();
    BOOL pushed = FALSE;
    if (!whole) {
        RECT dirtyRect = {dirty.x, dirty.y, dirty.x + dirty.width, dirty.y + dirty.height};
        qzLayeredUpdateInfo info = {sizeof(info), screen, &destination, &size, memory.dc(), &source,
                                  0, &blend, ULW_ALPHA, &dirtyRect};
        pushed = qzUpdateLayeredIndirect()(hwnd, &info);
        // A failed partial push is retried as a whole one at once, because the copy region has
        // already been emptied.
        whole = !pushed;
    }
    if (whole)
        pushed = ::UpdateLayeredWindow(hwnd, screen, &destination, &size, memory.dc(), &source, 0, &blend, ULW_ALPHA);
    ::ReleaseDC(nullptr, screen);
    // After a failure the next push is whole, which also brings the area lost now to the screen.
    state.current = pushed != FALSE;
    state.windowRect = windowRect;

    if (pushObserver()) {
        qzScreenPush push = {window, whole ? wxRect(0, 0, windowRect.width, windowRect.height) : dirty, whole,
                             pushed != FALSE};
        pushObserver()(push);
    }
}
