#include "tilehost/qzWidgetColorPick.h"

#include "tilehost/WindowDetach.h"
#include "tilehost/qzColorDisplayFrame.h"

#include "toolkit/qzRenderer.h"
#include "toolkit/qzStaticBitmap.h"

#include <wx/clrpicker.h>
#include <wx/cursor.h>
#include <wx/log.h>

namespace {

const wchar_t kPickTip[] =
    L"\u70B9\u51FB\u9F20\u6807\u5DE6\u952E\u6765\u9009\u6298\u4F60\u9700\u8981\u7684\u989C\u8272";

// The program's own dropper cursor; a process without the resource keeps the arrow.
wxCursor pickCursor()
{
    wxLogNull quiet;
    return wxCursor(wxT("PICK_COLOR"), wxBITMAP_TYPE_CUR_RESOURCE);
}

}  // namespace

qzWidgetColorPick::qzWidgetColorPick(wxWindow* parent)
    : qzBmpDialog(parent, wxID_ANY, L"\u7A97\u53E3\u989C\u8272\u9009\u6298", wxDefaultPosition, wxDefaultSize,
                  wxWANTS_CHARS)
{
    SetToolTip(kPickTip);
    showTitleButtons(0);
    m_picture = new qzStaticBitmap(this, true, this, wxID_ANY, wxNullBitmap, wxPoint(0, 0), GetSize(), wxWANTS_CHARS,
                                   wxT("qzStaticBitmap"));
    m_picture->setBorderSize(wxSize(0, 0));
    // Drawn at its own size from the top-left corner: mouse positions on the control are picture pixels.
    m_picture->setBitmapAlignment(QZ_ALIGN_LEFT | QZ_ALIGN_TOP);
    m_picture->setScaleBitmap(true);
    m_picture->SetToolTip(kPickTip);
    m_display = new qzColorDisplayFrame(this);
    m_display->Hide();
    m_picture->Connect(wxEVT_LEFT_DOWN, wxMouseEventHandler(qzWidgetColorPick::onLeftDown), nullptr, this);
    m_picture->Connect(wxEVT_KEY_DOWN, wxKeyEventHandler(qzWidgetColorPick::onKeyDown), nullptr, this);
    m_picture->Connect(wxEVT_MOTION, wxMouseEventHandler(qzWidgetColorPick::onMouseMove), nullptr, this);
    // Esc reaches a dialog first as a char hook, which would only hide it.
    Bind(wxEVT_CHAR_HOOK, &qzWidgetColorPick::onCharHook, this);
    const wxCursor cursor = pickCursor();
    if (cursor.IsOk())
        m_picture->SetCursor(cursor);
    m_picture->SetFocus();
}

qzWidgetColorPick::~qzWidgetColorPick()
{
    m_reader.SelectObject(wxNullBitmap);
}

void qzWidgetColorPick::setSnapshot(wxBitmap snapshot)
{
    m_picture->SetBitmap(snapshot);
    m_reader.SelectObject(wxNullBitmap);
    m_source = snapshot.IsOk() ? snapshot.GetSubBitmap(wxRect(0, 0, snapshot.GetWidth(), snapshot.GetHeight()))
                               : wxBitmap();
    if (m_source.IsOk())
        m_reader.SelectObjectAsSource(m_source);
}

wxColour qzWidgetColorPick::getPickedColour() const
{
    return m_picked.IsOk() ? m_picked : *wxBLACK;
}

void qzWidgetColorPick::sendResult(bool picked)
{
    wxColourPickerEvent result(this, GetId(), getPickedColour());
    result.SetInt(picked ? 1 : 0);
    result.StopPropagation();
    GetEventHandler()->ProcessEvent(result);
}

bool qzWidgetColorPick::readPixel(const wxPoint& at, wxColour& colour)
{
    if (!m_source.IsOk() || !m_reader.IsOk() || at.x < 0 || at.y < 0 || at.x >= m_source.GetWidth() ||
        at.y >= m_source.GetHeight())
        return false;
    return m_reader.GetPixel(at.x, at.y, &colour);
}

void qzWidgetColorPick::onLeftDown(wxMouseEvent& event)
{
    if (m_finished)
        return;
    wxColour colour;
    if (readPixel(event.GetPosition(), colour))
        m_picked = colour;
    m_finished = true;
    // A click that never met the picture picks nothing: no colour stands for it.
    sendResult(m_picked.IsOk());
    Destroy();
}

void qzWidgetColorPick::onMouseMove(wxMouseEvent& event)
{
    if (!m_display)
        return;
    wxColour colour;
    if (readPixel(event.GetPosition(), colour)) {
        m_picked = colour;
        m_display->setColour(colour);
    } else {
        m_display->showUnknown();
    }
}

void qzWidgetColorPick::onKeyDown(wxKeyEvent& event)
{
    // Every other key is taken and does nothing.
    if (event.GetKeyCode() == WXK_ESCAPE)
        giveUp();
}

void qzWidgetColorPick::onCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE)
        giveUp();
    else
        event.Skip();
}

void qzWidgetColorPick::giveUp()
{
    if (m_finished)
        return;
    m_finished = true;
    sendResult(false);
    Destroy();
}

bool qzWidgetColorPick::Show(bool show)
{
    // The display is shown after the window: the window shown last stands in front on the screen.
    const bool shown = qzBmpDialog::Show(show);
    if (m_display)
        m_display->Show(show);
    // Showing activates the window, which hands the focus on: Esc must reach the picture.
    if (show && m_picture)
        m_picture->SetFocus();
    return shown;
}

void qzWidgetColorPick::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    if (m_picture && width > 0 && height > 0)
        m_picture->SetSize(0, 0, width, height);
    const bool placed = (x != wxDefaultCoord && y != wxDefaultCoord) || (sizeFlags & wxSIZE_ALLOW_MINUS_ONE);
    if (m_display && placed)
        m_display->Move(x, y);
    qzBmpDialog::DoSetSize(x, y, width, height, sizeFlags);
}

bool qzWidgetColorPick::Destroy()
{
    detachFromParent(this);
    if (m_display) {
        qzColorDisplayFrame* display = m_display;
        m_display = nullptr;
        display->Destroy();
    }
    return qzBmpDialog::Destroy();
}
