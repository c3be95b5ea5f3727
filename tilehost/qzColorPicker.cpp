/*
 * Keeps three number boxes and a colour control in step and sends the outcome to a listener. A
 * change in the control fills the boxes; the boxes reach the control only through applyRGB, which
 * checks all three first, and the result is read from the control. Picking from the widget puts a
 * picture in place of its window and disables this dialog until OnWindowPicked puts things back.
 */
#include "tilehost/qzColorPicker.h"

#include "tilehost/WindowDetach.h"
#include "tilehost/qzIColorFilter.h"
#include "tilehost/qzWidgetColorPick.h"

#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/tipwin.h>

#include <cwctype>

namespace {
const wxCoord kTipLineWidth = 100;
}  // namespace

qzColorPicker::qzColorPicker(wxWindow* parent) : qzColorPickerAuto(parent)
{
    // Boxes first, then the control from the boxes, so that both start with the same colour.
    setRGB(DefaultRed, DefaultGreen, DefaultBlue);
    applyRGB(nullptr);
    Bind(wxEVT_CLOSE_WINDOW, &qzColorPicker::onClose, this);
}

qzColorPicker::~qzColorPicker()
{
    closeTip();
}

// " +073" gives 73 and "-0" gives 0, while "12 ", "-5", "+" and the empty text are refused. value
// is written only on success.
bool qzColorPicker::parseColourByte(const wxString& text, BYTE& value)
{
    const std::wstring chars = text.ToStdWstring();
    size_t at = 0;
    while (at < chars.size() && std::iswspace(chars[at]))
        ++at;
    bool negative = false;
    if (at < chars.size() && (chars[at] == L'+' || chars[at] == L'-'))
        negative = chars[at++] == L'-';
    if (at == chars.size())
        return false;
    unsigned number = 0;
    for (; at < chars.size(); ++at) {
        if (chars[at] < L'0' || chars[at] > L'9')
            return false;
        number = number * 10 + static_cast<unsigned>(chars[at] - L'0');
        // Testing after each digit also keeps the sum from overflowing: it cannot pass 255 * 10 +
        // 9 = 2559.
        if (number > 255)
            return false;
    }
    if (negative && number != 0)
        return false;
    value = static_cast<BYTE>(number);
    return true;
}

void qzColorPicker::setRGB(BYTE red, BYTE green, BYTE blue)
{
    // ChangeValue, unlike SetValue, sends no text event.
    m_red->ChangeValue(wxString::Format(wxT("%u"), static_cast<unsigned>(red)));
    m_green->ChangeValue(wxString::Format(wxT("%u"), static_cast<unsigned>(green)));
    m_blue->ChangeValue(wxString::Format(wxT("%u"), static_cast<unsigned>(blue)));
}

bool qzColorPicker::applyRGB(wxTextCtrl** badBox)
{
    BYTE values[3];
    wxTextCtrl* const boxes[3] = {m_red, m_green, m_blue};
    for (int i = 0; i < 3; ++i) {
        // All three texts are parsed before the control is touched, so a bad blue box does not
        // leave a new red behind.
        if (!parseColourByte(boxes[i]->GetValue(), values[i])) {
            if (badBox)
                *badBox = boxes[i];
            return false;
        }
    }
    m_colourPicker->SetColour(wxColour(values[0], values[1], values[2]));
    return true;
}

wxColour qzColorPicker::getColour() const
{
    return m_colourPicker->GetColour();
}

void qzColorPicker::sendResult(bool apply)
{
    wxColourPickerEvent result(this, GetId(), getColour());
    result.SetInt(apply ? 1 : 0);
    // The event stays with this dialog's own handlers and does not climb to parent windows.
    result.StopPropagation();
    GetEventHandler()->ProcessEvent(result);
}

bool qzColorPicker::applyOrReport()
{
    wxTextCtrl* bad = nullptr;
    if (applyRGB(&bad))
        return true;
    // The message and the focus going back move the focus themselves, and each box that loses it checks
    // all three again: one message for one mistake.
    if (m_reporting)
        return false;
    m_reporting = true;
    {
        wxMessageDialog box(nullptr, wxT("Please enter a valid color value between 0 to 255"),
                            wxT("Input color error"), wxOK);
        box.ShowModal();
    }
    if (bad && !IsBeingDeleted())
        bad->SetFocus();
    m_reporting = false;
    return false;
}

void qzColorPicker::OnColourChanged(wxColourPickerEvent& event)
{
    // Not skipped: the handle bar listens to this dialog's colour events for the result alone.
    const wxColour colour = event.GetColour();
    setRGB(colour.Red(), colour.Green(), colour.Blue());
}

void qzColorPicker::OnRGBKillFocus(wxFocusEvent& event)
{
    // The edit control still has to see that it lost the focus.
    event.Skip();
    // Leaving a box because the dialog closes, is hidden or has handed over to the pick window
    // must not bring up the error message.
    if (IsBeingDeleted() || !IsShown() || isPicking())
        return;
    applyOrReport();
}

void qzColorPicker::OnRGBTextEnter(wxCommandEvent&)
{
    applyOrReport();
}

void qzColorPicker::OnApply(wxCommandEvent&)
{
    // What the boxes say is what is applied: an entry whose Enter or focus loss never came is not lost.
    if (!applyOrReport())
        return;
    // The listener runs inside this call, so it has to come before Destroy, while the dialog and
    // its colour are intact.
    sendResult(true);
    Destroy();
}

void qzColorPicker::OnRestoreDefault(wxCommandEvent&)
{
    // This changes the dialog alone; no result is sent until the user applies it.
    setRGB(DefaultRed, DefaultGreen, DefaultBlue);
    applyRGB(nullptr);
}

void qzColorPicker::OnCloseButton(wxCommandEvent&)
{
    sendResult(false);
    Destroy();
}

void qzColorPicker::onClose(wxCloseEvent&)
{
    sendResult(false);
    Destroy();
}

void qzColorPicker::OnPickFromWindow(wxCommandEvent&)
{
    if (!m_filter || m_pickWindow)
        return;
    // The window and its place are checked before anything changes, so a failure here leaves the
    // dialog enabled.
    const HWND widget = m_filter->getWindow();
    RECT place = {};
    if (!widget || !GetWindowRect(widget, &place))
        return;
    Enable(false);
    m_pickWindow = new qzWidgetColorPick(this);
    m_pickWindow->SetSize(place.right - place.left, place.bottom - place.top);
    m_pickWindow->Move(place.left, place.top);
    // The picture is taken while the widget's window is still shown; it is hidden only after the
    // pick window covers its place.
    m_pickWindow->setSnapshot(m_filter->snapshot());
    m_pickWindow->Show();
    m_pickWindow->Connect(wxID_ANY, wxEVT_COLOURPICKER_CHANGED,
                          wxColourPickerEventHandler(qzColorPicker::OnWindowPicked), nullptr, this);
    ShowWindow(widget, SW_HIDE);
    wxRect bounds = GetScreenRect();
    // Given &m_tip, the tip sets the pointer to null when it closes by itself, so closeTip will
    // not touch a tip that is gone. It closes by itself once the mouse leaves bounds.
    m_tip = new wxTipWindow(this,
                            L"\u8BF7\u628A\u9F20\u6807\u79FB\u52A8\u5230widget\u7A97\u53E3\u4E0A\n"
                            L"\u70B9\u51FB\u5DE6\u952E\u6765\u9009\u6298\u4F60\u9700\u8981\u7684\u989C\u8272",
                            kTipLineWidth, &m_tip, &bounds);
    // Matched by removeDialog in OnWindowPicked.
    m_filter->addDialog(m_pickWindow);
}

void qzColorPicker::OnWindowPicked(wxColourPickerEvent& event)
{
    // Cleared first, so isPicking is already false while the rest of the dialog is restored.
    m_pickWindow = nullptr;
    closeTip();
    if (m_filter) {
        m_filter->removeDialog();
        ShowWindow(m_filter->getWindow(), SW_SHOWNORMAL);
    }
    // 0 means that no colour was picked: the boxes keep what they had, and only the windows are
    // restored.
    if (event.GetInt() != 0) {
        const wxColour colour = event.GetColour();
        setRGB(colour.Red(), colour.Green(), colour.Blue());
        applyRGB(nullptr);
    }
    Enable(true);
}

void qzColorPicker::closeTip()
{
    if (!m_tip)
        return;
    // The tip forgets m_tip before it closes, so it cannot write to this dialog after the dialog
    // is gone.
    m_tip->SetTipWindowPtr(nullptr);
    m_tip->Close();
    m_tip = nullptr;
}

bool qzColorPicker::Destroy()
{
    // A pick window still open goes with the widget, which destroys it too; its end no longer reaches here.
    if (m_pickWindow)
        m_pickWindow->Disconnect(wxID_ANY, wxEVT_COLOURPICKER_CHANGED,
                                 wxColourPickerEventHandler(qzColorPicker::OnWindowPicked), nullptr, this);
    m_pickWindow = nullptr;
    closeTip();
    detachFromParent(this);
    // The deletion itself may come later, so the dialog is taken off the screen now.
    Hide();
    return qzColorPickerAuto::Destroy();
}
