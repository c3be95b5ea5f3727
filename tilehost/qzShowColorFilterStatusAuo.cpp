/*
 * Stacks three rows in one vertical sizer inside the constructor, with both value texts left empty
 * for a derived class to fill through the protected members. The button is connected once the
 * layout is finished and disconnected in the destructor.
 */
#include "tilehost/qzShowColorFilterStatusAuo.h"

#include "tilehost/ColourDialogLayout.h"

#include <wx/button.h>

using namespace colourlayout;

qzShowColorFilterStatusAuo::qzShowColorFilterStatusAuo(wxWindow* parent, wxWindowID id, const wxString& title,
                                                       const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, wxT("dialog"))
{
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);

    wxBoxSizer* colour = addRow(column);
    m_colourHeading = unwrappedText(this, L"\u8FC7\u6EE4\u989C\u8272: ");
    addItem(colour, m_colourHeading, wxALIGN_CENTER_VERTICAL);
    // With no text to measure, the width of 70 holds the room for a value; -1 leaves the height to
    // the control.
    m_colourValue = unwrappedText(this, wxEmptyString, wxSize(70, -1));
    addItem(colour, m_colourValue, wxALIGN_CENTER_VERTICAL);
    addSpacer(colour);
    m_colourSwatch = new wxColourPickerCtrl(this, wxID_ANY, *wxBLACK, wxDefaultPosition, wxDefaultSize,
                                            wxCLRP_DEFAULT_STYLE, wxDefaultValidator, wxT("colourpicker"));
    // Disabled, so the swatch displays a colour but opens no picker.
    m_colourSwatch->Enable(false);
    addItem(colour, m_colourSwatch);

    wxBoxSizer* status = addRow(column);
    m_statusHeading = unwrappedText(this, L"\u8FC7\u6EE4\u72B6\u6001:");
    addItem(status, m_statusHeading, wxALIGN_CENTER_VERTICAL);
    m_statusText = unwrappedText(this, wxEmptyString, wxSize(100, -1));
    addItem(status, m_statusText, wxALIGN_CENTER_VERTICAL);

    wxBoxSizer* buttons = addRow(column);
    addSpacer(buttons);
    m_ok = new wxButton(this, wxID_ANY, L"\u786E\u5B9A");
    addItem(buttons, m_ok);
    addSpacer(buttons);

    finishLayout(this, column);
    // OnOK is virtual, so an override in a derived class is the one called.
    m_ok->Connect(wxEVT_BUTTON, wxCommandEventHandler(qzShowColorFilterStatusAuo::OnOK), nullptr, this);
}

qzShowColorFilterStatusAuo::~qzShowColorFilterStatusAuo()
{
    // The arguments must match those of Connect, or the entry is not found.
    m_ok->Disconnect(wxEVT_BUTTON, wxCommandEventHandler(qzShowColorFilterStatusAuo::OnOK), nullptr, this);
}
