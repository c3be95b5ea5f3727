/*
 * Shows a widget's filter colour and filter status, and takes itself down when closed. Colour and
 * status text are set separately, so a caller passes statusText's result to setStatusText itself.
 * The OK button raises the close event, onClose answers it, and Destroy ends the window.
 */
#include "tilehost/qzShowColorFilterStatus.h"

#include "tilehost/WindowDetach.h"

#include <wx/anybutton.h>
#include <wx/stattext.h>

qzShowColorFilterStatus::qzShowColorFilterStatus(wxWindow* parent) : qzShowColorFilterStatusAuo(parent)
{
    Bind(wxEVT_CLOSE_WINDOW, &qzShowColorFilterStatus::onClose, this);
}

qzShowColorFilterStatus::~qzShowColorFilterStatus() = default;

wxString qzShowColorFilterStatus::statusText(int status)
{
    switch (status) {
    case 0:
        return L"\u6CA1\u6709\u989C\u8272\u8FC7\u6EE4";
    case 1:
        return L"\u9ED8\u8BA4\u7684\u80CC\u666F\u989C\u8272\u8FC7\u6EE4";
    case 2:
        return L"\u81EA\u5B9A\u4E49\u989C\u8272\u8FC7\u6EE4";
    default:
        return wxEmptyString;
    }
}

void qzShowColorFilterStatus::setFilterColor(COLORREF color)
{
    // The default 0x474B49 reads "#474b49" here while the swatch gets red 73, green 75, blue 71;
    // pure red reads "#ff".
    m_colourValue->SetLabel(wxString::Format(wxT("#%lx"), static_cast<unsigned long>(color)));
    m_colourSwatch->SetColour(wxColour(GetRValue(color), GetGValue(color), GetBValue(color)));
    // The swatch is only a display, disabled; its disabled face would be a grey one, not the colour.
    if (auto* face = dynamic_cast<wxAnyButton*>(m_colourSwatch->GetPickerCtrl()))
        face->SetBitmapDisabled(face->GetBitmapLabel());
}

void qzShowColorFilterStatus::setStatusText(const wxString& text)
{
    m_statusText->SetLabel(text);
}

void qzShowColorFilterStatus::hideFilterColor()
{
    m_colourValue->Hide();
    m_colourSwatch->Hide();
}

wxString qzShowColorFilterStatus::getFilterColorText() const
{
    return m_colourValue->GetLabel();
}

wxColour qzShowColorFilterStatus::getSwatchColour() const
{
    return m_colourSwatch->GetColour();
}

wxString qzShowColorFilterStatus::getStatusText() const
{
    return m_statusText->GetLabel();
}

bool qzShowColorFilterStatus::isFilterColorShown() const
{
    return m_colourValue->IsShown() && m_colourSwatch->IsShown();
}

bool qzShowColorFilterStatus::Destroy()
{
    // wxWidgets deletes a top-level window later, at idle time, so it is detached and hidden at
    // once.
    detachFromParent(this);
    Hide();
    return qzShowColorFilterStatusAuo::Destroy();
}

void qzShowColorFilterStatus::OnOK(wxCommandEvent&)
{
    // Goes through the close event instead of calling Destroy, so other close handlers run too.
    Close(false);
}

void qzShowColorFilterStatus::onClose(wxCloseEvent& event)
{
    // The handle bar's own close handler runs as well.
    event.Skip();
    Destroy();
}
