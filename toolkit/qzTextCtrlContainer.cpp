/*
 * Shows a picture of a text control on a button and swaps in the live control for editing. Focus,
 * or a click on the focused box, leads to beginEdit, which lays the edit frame over the box and
 * moves the focus into the text; when the text loses it, endEdit takes a new picture and hides the
 * frame. The frame's visibility is itself the editing state, so it must not be shown or hidden for
 * other ends without care. Editing cannot begin until setTextCtrl has been called.
 */
#include "toolkit/qzTextCtrlContainer.h"

#include <wx/dcmemory.h>
#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/msw/wrapwin.h>

#include "toolkit/qzSkinImage.h"
#include "toolkit/qzTransGeometry.h"

namespace {

const wxPoint kOffScreen(-10000, -10000);

wxBitmap defaultSnapshot()
{
    return loadSkinImage(wxT("qzdefaultTumbnail.png"), wxBITMAP_TYPE_PNG);
}

}  // namespace

qzTextCtrlContainer::qzTextCtrlContainer(qzITransObject* parentObject, wxWindow* parent, wxWindowID id,
                                         const wxPoint& pos, const wxSize& size, long style)
    : qzBitmapButton(parentObject, false, parent, id, wxNullBitmap, pos, size, style, wxDefaultValidator,
                     wxT("qzBitmapButton")),
      m_editFrame(new wxFrame(this, wxID_ANY, wxString(), pos, size, wxBORDER_NONE | wxFRAME_NO_TASKBAR)),
      m_text(nullptr),
      m_owned(false),
      m_ending(false),
      m_snapshot(defaultSnapshot())
{
    // The default picture shows until setTextCtrl has a control to print.
    SetBitmapLabel(m_snapshot);
    Bind(wxEVT_SET_FOCUS, &qzTextCtrlContainer::beginEdit, this);
    Bind(wxEVT_LEFT_DOWN, &qzTextCtrlContainer::onLeftDown, this);
    Show();
}

qzTextCtrlContainer::~qzTextCtrlContainer()
{
    // The text control can still lose the focus while it is torn down, and must not then call into
    // this object.
    if (m_text)
        m_text->Unbind(wxEVT_KILL_FOCUS, &qzTextCtrlContainer::endEdit, this);
    if (m_owned)
        m_editFrame->Destroy();
}

void qzTextCtrlContainer::setTextCtrl(wxTextCtrl* text, bool owned)
{
    m_text = text;
    m_owned = owned;
    updateSnapshot();
}

// Adds up the positions from the top window down: a top window at (100, 50), a parent offset of
// (10, 20) and a box at (5, 5) give (115, 75).
wxPoint qzTextCtrlContainer::screenPosition() const
{
    wxWindow* top = wxGetTopLevelParent(const_cast<qzTextCtrlContainer*>(this));
    wxPoint position = GetPosition();
    if (top && GetParent())
        position += top->GetPosition() + getWindowOffset(GetParent(), top);
    return position;
}

void qzTextCtrlContainer::setContainerSize(const wxSize& size)
{
    SetSize(size);
    m_editFrame->SetSize(size);
    if (m_text)
        m_text->SetSize(size);
}

void qzTextCtrlContainer::setContainerPosition(const wxPoint& position)
{
    // The box moves first because screenPosition reads its new position.
    Move(position);
    m_editFrame->Move(screenPosition());
}

void qzTextCtrlContainer::beginEdit(wxFocusEvent&)
{
    if (!m_text || m_ending || isEditing())
        return;
    // updateSnapshot may have left the frame off screen, and the top window may have moved since.
    m_editFrame->Move(screenPosition());
    m_text->Bind(wxEVT_KILL_FOCUS, &qzTextCtrlContainer::endEdit, this);
    m_editFrame->Show();
    m_text->SetFocus();
}

void qzTextCtrlContainer::endEdit(wxFocusEvent& event)
{
    // Pairs with the Bind in beginEdit, so that handlers do not pile up from one editing session
    // to the next.
    m_text->Unbind(wxEVT_KILL_FOCUS, &qzTextCtrlContainer::endEdit, this);
    event.Skip();
    updateSnapshot();
    // Hiding the active edit frame activates the window below, which gives the focus back to this box.
    m_ending = true;
    m_editFrame->Hide();
    m_ending = false;
}

void qzTextCtrlContainer::onLeftDown(wxMouseEvent& event)
{
    // A box that kept the focus after its editing ended starts again when clicked.
    if (FindFocus() == this && !isEditing()) {
        wxFocusEvent focus(wxEVT_SET_FOCUS, GetId());
        beginEdit(focus);
    }
    event.Skip();
}

void qzTextCtrlContainer::onEditChanged() {}

void qzTextCtrlContainer::printFrame(WXHDC dc)
{
    HDC hdc = static_cast<HDC>(dc);
    // The frame alone: systems differ in how they print children (some not at all, some with the client
    // area over the border), so each child is printed here at its place, border first, then its client area.
    ::SendMessageW(static_cast<HWND>(m_editFrame->GetHWND()), WM_PRINT, reinterpret_cast<WPARAM>(hdc),
                   PRF_CLIENT | PRF_ERASEBKGND | PRF_OWNED);
    for (wxWindow* child : m_editFrame->GetChildren()) {
        HWND hwnd = static_cast<HWND>(child->GetHWND());
        RECT window;
        POINT client = {0, 0};
        ::GetWindowRect(hwnd, &window);
        ::ClientToScreen(hwnd, &client);
        // A child whose window starts at (200, 100) and whose client area starts at (202, 102)
        // gets its client area drawn 2 pixels further right and down than its border. The saved
        // origin is then restored for the next child.
        const wxPoint at = child->GetPosition();
        POINT old;
        ::OffsetViewportOrgEx(hdc, at.x, at.y, &old);
        ::SendMessageW(hwnd, WM_PRINT, reinterpret_cast<WPARAM>(hdc), PRF_NONCLIENT);
        ::OffsetViewportOrgEx(hdc, client.x - window.left, client.y - window.top, nullptr);
        ::SendMessageW(hwnd, WM_PRINT, reinterpret_cast<WPARAM>(hdc), PRF_CLIENT | PRF_ERASEBKGND);
        ::SetViewportOrgEx(hdc, old.x, old.y, nullptr);
    }
}

void qzTextCtrlContainer::updateSnapshot()
{
    const bool wasHidden = !m_editFrame->IsShown();
    if (wasHidden) {
        // A hidden frame is shown out of sight to be printed, without taking the focus.
        m_editFrame->Move(kOffScreen);
        m_editFrame->ShowWithoutActivating();
    }
    const wxSize size = m_editFrame->GetSize();
    // Also replaces the default picture when it has an alpha channel or another size.
    if (!m_snapshot.IsOk() || m_snapshot.GetSize() != size || m_snapshot.HasAlpha())
        m_snapshot = wxBitmap(size.x, size.y, 32);
    {
        // The inner scope ends the memory DC, so the bitmap is no longer selected when it becomes
        // the label.
        wxMemoryDC dc(m_snapshot);
        printFrame(dc.GetHDC());
    }
    if (wasHidden)
        m_editFrame->Hide();
    SetBitmapLabel(m_snapshot);
    Refresh();
}
