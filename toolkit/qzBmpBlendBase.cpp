#include "toolkit/qzBmpBlendBase.h"

#include <wx/dialog.h>
#include <wx/frame.h>

#include "toolkit/qzAlphaBuffer.h"
#include "toolkit/qzGuardedCall.h"
#include "toolkit/qzPaintScheduleEvent.h"

template <class Native>
qzBmpBlendBase<Native>::qzBmpBlendBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                       const wxSize& size, long style, const wxString& name)
    : Native(parent, id, title, pos, size, style | wxBORDER_NONE, name),
      qzTransWindow(this),
      m_dragging(false),
      m_dragHolder(nullptr),
      m_minimised(false),
      m_dragLocked(false),
      m_owner(parent),
      m_followsSize(false)
{
    HWND hwnd = static_cast<HWND>(this->GetHWND());
    ::SetWindowLongW(hwnd, GWL_EXSTYLE, ::GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    enablePaintScheduler(this, true);
    enableScreenPaintTimer(true);
    enableScreenPainter(true);
    this->SetBackgroundColour(wxColour(0, 0, 0, 255));
    enablePaintConvertor(this, true);
    connectHandlers(this, true);
    this->Bind(wxEVT_ACTIVATE, &qzBmpBlendBase::OnActivate, this);
    // The owner destroys its children at once, even one that runs a modal loop: leave it first.
    if (m_owner)
        m_owner->Bind(wxEVT_DESTROY, &qzBmpBlendBase::onOwnerDestroyed, this);
    // Size messages of the native creation came before the buffer and this object were whole: the buffer
    // takes the size the window has now, and every later size message from here on.
    const wxBitmap& buffer = *paintBuffer().bufferBitmap;
    m_bufferedSize = buffer.IsOk() ? buffer.GetSize() : wxSize();
    m_followsSize = true;
    followWindowSize();
}

template <class Native>
qzBmpBlendBase<Native>::~qzBmpBlendBase()
{
    if (m_owner)
        m_owner->Unbind(wxEVT_DESTROY, &qzBmpBlendBase::onOwnerDestroyed, this);
}

template <class Native>
void qzBmpBlendBase<Native>::connectHandlers(wxWindow* window, bool connect)
{
    if (connect) {
        window->Bind(wxEVT_MOTION, &qzBmpBlendBase::onMouseMove, this);
        window->Bind(wxEVT_LEFT_UP, &qzBmpBlendBase::onLeftUp, this);
        window->Bind(wxEVT_LEFT_DOWN, &qzBmpBlendBase::onLeftDown, this);
        window->Bind(wxEVT_MOUSE_CAPTURE_CHANGED, &qzBmpBlendBase::onCaptureChanged, this);
    } else {
        window->Unbind(wxEVT_MOTION, &qzBmpBlendBase::onMouseMove, this);
        window->Unbind(wxEVT_LEFT_UP, &qzBmpBlendBase::onLeftUp, this);
        window->Unbind(wxEVT_LEFT_DOWN, &qzBmpBlendBase::onLeftDown, this);
        window->Unbind(wxEVT_MOUSE_CAPTURE_CHANGED, &qzBmpBlendBase::onCaptureChanged, this);
    }
}

template <class Native>
void qzBmpBlendBase<Native>::enableDragBy(wxWindow* window)
{
    if (window)
        connectHandlers(window, true);
}

template <class Native>
void qzBmpBlendBase<Native>::disableDragBy(wxWindow* window)
{
    if (window)
        connectHandlers(window, false);
}

template <class Native>
bool qzBmpBlendBase<Native>::Destroy()
{
    Show(false);
    connectHandlers(this, false);
    this->Unbind(wxEVT_ACTIVATE, &qzBmpBlendBase::OnActivate, this);
    return Native::Destroy();
}

template <class Native>
bool qzBmpBlendBase<Native>::Show(bool show)
{
    Native::Show(show);
    enableScreenPaintTimer(show);
    qzPaintScheduleEvent everything(qzEVT_PAINT_SCHEDULE, this->GetId());
    everything.setMode(EPSM_BOTH);
    everything.setRegion(wxRegion(this->GetClientRect()));
    everything.setSendPaintScreen(1);
    everything.setApplyRgn(true);
    this->GetEventHandler()->ProcessEvent(everything);
    return true;
}

template <class Native>
WXLRESULT qzBmpBlendBase<Native>::MSWWindowProc(WXUINT message, WXWPARAM wParam, WXLPARAM lParam)
{
    if (message != WM_SIZE)
        return Native::MSWWindowProc(message, wParam, lParam);
    noteSizeMessage(wParam);
    if (wParam == SIZE_MINIMIZED)
        return Native::MSWWindowProc(message, wParam, lParam);
    // Whoever set the size (the program, wx's best size, the system), the buffer is as large before
    // anything lays out or paints at it.
    const wxSize oldSize = m_bufferedSize;
    followWindowSize();
    const WXLRESULT result = Native::MSWWindowProc(message, wParam, lParam);
    refreshNewStrip(oldSize, m_bufferedSize);
    return result;
}

template <class Native>
void qzBmpBlendBase<Native>::followWindowSize()
{
    if (!m_followsSize)
        return;
    const wxSize oldSize = m_bufferedSize;
    const wxSize newSize = this->GetSize();
    m_bufferedSize = newSize;
    if (newSize.x > oldSize.x || newSize.y > oldSize.y)
        growBuffer(oldSize, newSize);
}

template <class Native>
void qzBmpBlendBase<Native>::refreshNewStrip(const wxSize& oldSize, const wxSize& newSize)
{
    if (!m_followsSize)
        return;
    wxRegion strip(wxRect(this->GetClientAreaOrigin(), newSize));
    strip.Subtract(wxRect(0, 0, oldSize.x, oldSize.y));
    if (!strip.IsEmpty())
        refreshRegion(strip, false, false);
}

template <class Native>
void qzBmpBlendBase<Native>::noteSizeMessage(WXWPARAM kind)
{
    if (kind == SIZE_MINIMIZED) {
        m_minimised = true;
        return;
    }
    if (!m_minimised || (kind != SIZE_RESTORED && kind != SIZE_MAXIMIZED))
        return;
    m_minimised = false;
    qzGuardedCall(L"Restoring a window", [this, kind] { onRestore(kind == SIZE_RESTORED); });
}

template <class Native>
wxSize qzBmpBlendBase<Native>::getWindowSize()
{
    return this->GetSize();
}

template <class Native>
void qzBmpBlendBase<Native>::onRestore(bool)
{
}

template <class Native>
void qzBmpBlendBase<Native>::OnActivate(wxActivateEvent& event)
{
    event.Skip();  // the native window still restores the focus of its children
}

namespace {

// The native window takes any size it is given; the size hints set its limits.
int withinLimits(int length, int least, int most)
{
    if (most != wxDefaultCoord && length > most)
        length = most;
    if (least != wxDefaultCoord && length < least)
        length = least;
    return length;
}

}  // namespace

template <class Native>
void qzBmpBlendBase<Native>::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    if (width != wxDefaultCoord)
        width = withinLimits(width, this->GetMinWidth(), this->GetMaxWidth());
    if (height != wxDefaultCoord)
        height = withinLimits(height, this->GetMinHeight(), this->GetMaxHeight());
    Native::DoSetSize(x, y, width, height, sizeFlags);
}

// The same bitmap object grows, so every transparent object of the window keeps sharing it; what the
// client area showed stays.
template <class Native>
void qzBmpBlendBase<Native>::growBuffer(const wxSize& oldSize, const wxSize& newSize)
{
    const boost::shared_ptr<wxBitmap>& buffer = paintBuffer().bufferBitmap;
    if (!buffer || !buffer->IsOk())
        return;
    wxRect kept = this->GetClientRect().Intersect(wxRect(0, 0, buffer->GetWidth(), buffer->GetHeight()));
    kept.Intersect(wxRect(wxPoint(0, 0), oldSize));
    wxBitmap saved;
    const bool keep = !kept.IsEmpty() && createAlphaBuffer(saved, kept.GetSize()) &&
                      blendInto(saved, wxRegion(wxRect(kept.GetSize())), wxPoint(0, 0), *buffer, kept);
    createAlphaBuffer(*buffer, newSize);
    if (keep)
        blendInto(*buffer, wxRegion(kept), kept.GetPosition(), saved, wxRect(kept.GetSize()));
}

template <class Native>
void qzBmpBlendBase<Native>::onLeftDown(wxMouseEvent& event)
{
    event.Skip();
    if (!event.LeftDown() || m_dragLocked)
        return;
    wxWindow* reporter = wxDynamicCast(event.GetEventObject(), wxWindow);
    m_dragHolder = reporter ? reporter : this;
    ::SetCapture(static_cast<HWND>(m_dragHolder->GetHWND()));
    m_dragging = true;
    ::wxSetCursor(wxCursor(wxCURSOR_SIZING));
    m_dragStart = event.GetPosition();
}

template <class Native>
void qzBmpBlendBase<Native>::onMouseMove(wxMouseEvent& event)
{
    event.Skip();
    if (m_dragging && event.Dragging() && event.LeftIsDown()) {
        // The reporting window moves with the mouse, so the start stays where it is.
        this->Move(this->GetPosition() + (event.GetPosition() - m_dragStart));
        return;
    }
    m_dragStart = event.GetPosition();
}

template <class Native>
void qzBmpBlendBase<Native>::onLeftUp(wxMouseEvent& event)
{
    event.Skip();
    if (!event.LeftUp() || (!m_dragging && m_dragLocked))
        return;
    endDrag();
    ::ReleaseCapture();
}

// Another window took the mouse (a switch to another program, a box): the button's release will not come.
template <class Native>
void qzBmpBlendBase<Native>::onCaptureChanged(wxMouseCaptureChangedEvent& event)
{
    event.Skip();
    if (m_dragging && event.GetEventObject() == m_dragHolder)
        endDrag();
}

template <class Native>
void qzBmpBlendBase<Native>::endDrag()
{
    m_dragging = false;
    m_dragHolder = nullptr;
    ::wxSetCursor(wxNullCursor);
}

template <class Native>
void qzBmpBlendBase<Native>::onOwnerDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() != m_owner)
        return;  // a child of the owner going, not the owner
    detachFromOwner();
    // A modal loop ends and whoever showed this window destroys it; otherwise it destroys itself.
    if (!endModalLoop())
        Destroy();
}

template <class Native>
void qzBmpBlendBase<Native>::detachFromOwner()
{
    m_owner->Unbind(wxEVT_DESTROY, &qzBmpBlendBase::onOwnerDestroyed, this);
    m_owner->RemoveChild(this);
    this->SetParent(nullptr);
    ::SetWindowLongPtrW(static_cast<HWND>(this->GetHWND()), GWLP_HWNDPARENT, 0);
    m_owner = nullptr;
}

template class qzBmpBlendBase<wxFrame>;
template class qzBmpBlendBase<wxDialog>;
