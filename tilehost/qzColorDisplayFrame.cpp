/*
 * Draws a small dark strip with a fixed caption and a value that follows the colour it is given.
 * The public setters end in showValue, which alone changes the value label and repaints it, so the
 * label's text is also the only record of what is shown.
 */
#include "tilehost/qzColorDisplayFrame.h"

#include "tilehost/WindowDetach.h"

#include "toolkit/qzRenderer.h"
#include "toolkit/qzStaticText.h"

#include <wx/frame.h>

namespace {
const wxString kUnknown = wxT("(?)");
const int kCaptionWidth = 30;
// 153 of 255 makes the black background 60 percent opaque.
const unsigned char kBackgroundAlpha = 153;
}  // namespace

qzColorDisplayFrame::qzColorDisplayFrame(wxWindow* parent)
    : qzBmpDialog(parent, wxID_ANY, wxT("Color Display Frame"), wxPoint(0, 0), wxSize(Width, Height),
                  parent ? wxFRAME_FLOAT_ON_PARENT : wxSTAY_ON_TOP)
{
    // Caption and value share the width of 100 without a gap: 30 for the caption, 70 for the
    // value.
    m_caption = makeLabel(wxT("RGB:"), wxPoint(0, 0), wxSize(kCaptionWidth, Height));
    m_value = makeLabel(kUnknown, wxPoint(kCaptionWidth, 0), wxSize(Width - kCaptionWidth, Height));
    showTitleButtons(0);
    setBackgroundBrush(wxBrush(wxColour(0, 0, 0, kBackgroundAlpha)));
    setDragLocked(false);
    SetCursor(wxCursor(wxCURSOR_SIZING));
    const wxFont font(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, L"\u5B8B\u4F53");
    for (qzStaticText* label : {m_caption, m_value}) {
        label->setAlignment(QZ_ALIGN_LEFT | QZ_ALIGN_VCENTRE);
        label->SetForegroundColour(wxColour(255, 255, 255, 255));
        label->SetFont(font);
        // The labels cover the display: they are what the user drags it by.
        enableDragBy(label);
    }
}

qzColorDisplayFrame::~qzColorDisplayFrame() = default;

qzStaticText* qzColorDisplayFrame::makeLabel(const wxString& text, const wxPoint& at, const wxSize& size)
{
    return new qzStaticText(this, true, this, wxID_ANY, text, at, size, 0, wxT("staticText"));
}

void qzColorDisplayFrame::setColour(const wxColour& colour)
{
    if (colour.IsOk())
        showRGB(colour.Red(), colour.Green(), colour.Blue());
    else
        showUnknown();
}

void qzColorDisplayFrame::showRGB(unsigned char red, unsigned char green, unsigned char blue)
{
    // The casts match the arguments to %u; a plain unsigned char would be passed as an int.
    showValue(wxString::Format(wxT("(%u,%u,%u)"), static_cast<unsigned>(red), static_cast<unsigned>(green),
                               static_cast<unsigned>(blue)));
}

void qzColorDisplayFrame::showUnknown()
{
    showValue(kUnknown);
}

void qzColorDisplayFrame::showValue(const wxString& text)
{
    // The same colour again, as when the cursor crosses an even area, costs no repaint.
    if (m_value->GetLabel() == text)
        return;
    m_value->SetLabel(text);
    // A new label alone does not reach the layered window's picture: its area is painted again, glass first.
    m_value->refreshRect(wxRect(m_value->GetClientSize()), false, false);
}

wxString qzColorDisplayFrame::getValueText() const
{
    return m_value->GetLabel();
}

bool qzColorDisplayFrame::Destroy()
{
    // Detaching comes before the base class's Destroy, while the window can still be given a new
    // parent.
    detachFromParent(this);
    return qzBmpDialog::Destroy();
}
