/*
 * Builds the picker dialog's controls and ties their events to handlers, while what the handlers
 * do is left to the derived class. The constructor stacks three rows in one column: colour choice,
 * number boxes and buttons. Events are connected once all controls exist and disconnected in the
 * destructor, both through connectEvents, so the two lists cannot drift apart.
 */
#include "tilehost/qzColorPickerAuto.h"

#include "tilehost/ColourDialogLayout.h"

#include <wx/button.h>
#include <wx/textctrl.h>

using namespace colourlayout;

namespace {

// The -1 leaves the height to the control's default.
const wxSize kNumberBoxSize(40, -1);
// Three characters hold 255 but also 999, so the range still has to be checked when the text is
// read.
const unsigned kNumberBoxLength = 3;

// Enter in a box commits the three values: without the process-enter style wx never sends the event.
wxTextCtrl* numberBox(wxWindow* parent)
{
    wxTextCtrl* box = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, kNumberBoxSize,
                                     wxTE_PROCESS_ENTER, wxDefaultValidator, wxT("text"));
    box->SetMaxLength(kNumberBoxLength);
    return box;
}

// The normal font's size, style and weight, not underlined, in the normal font's own face: a font without
// a face may have no Chinese characters where the other labels' font has them.
wxFont headingFont()
{
    // The setters work on a copy; the shared stock font keeps its own style.
    wxFont font = *wxNORMAL_FONT;
    font.SetStyle(wxFONTSTYLE_NORMAL);
    font.SetWeight(wxFONTWEIGHT_NORMAL);
    font.SetUnderlined(false);
    return font;
}

wxButton* button(wxWindow* parent, const wxString& label)
{
    return new wxButton(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                        wxT("button"));
}

}  // namespace

qzColorPickerAuto::qzColorPickerAuto(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                     const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, wxT("dialog"))
{
    // Two default sizes set neither a smallest nor a largest size.
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);

    wxBoxSizer* choice = addRow(column);
    m_heading = unwrappedText(this, L"\u9009\u6298\u9700\u8981\u8FC7\u6EE4\u5F97\u989C\u8272:");
    m_heading->SetFont(headingFont());
    addItem(choice, m_heading, wxALIGN_CENTER_VERTICAL);
    addSpacer(choice);
    m_colourPicker = new wxColourPickerCtrl(this, wxID_ANY, *wxBLACK, wxDefaultPosition, wxDefaultSize,
                                            wxCLRP_DEFAULT_STYLE, wxDefaultValidator, wxT("colourpicker"));
    addItem(choice, m_colourPicker, wxALIGN_CENTER_VERTICAL);
    addSpacer(choice);
    m_pickFromWindow = button(this, L"\u4ECE\u7A97\u53E3\u91CC\u9762\u9009\u6298");
    addItem(choice, m_pickFromWindow, wxALIGN_CENTER_VERTICAL);
    addSpacer(choice);

    // Controls are created in the order in which the Tab key visits them: red, green, blue, then
    // the buttons of the last row.
    wxBoxSizer* numbers = addRow(column);
    m_redLabel = unwrappedText(this, L"\u7EA2(Red):");
    addItem(numbers, m_redLabel);
    m_red = numberBox(this);
    addItem(numbers, m_red);
    m_greenLabel = unwrappedText(this, L"\u7EFF(Green):");
    addItem(numbers, m_greenLabel);
    m_green = numberBox(this);
    addItem(numbers, m_green);
    m_blueLabel = unwrappedText(this, L"\u84DD(Blue):");
    addItem(numbers, m_blueLabel);
    m_blue = numberBox(this);
    addItem(numbers, m_blue);

    wxBoxSizer* buttons = addRow(column);
    addSpacer(buttons);
    m_apply = button(this, L"\u9009\u7528");
    addItem(buttons, m_apply);
    addSpacer(buttons);
    m_restoreDefault = button(this, L"\u56DE\u590D\u9ED8\u8BA4");
    addItem(buttons, m_restoreDefault);
    addSpacer(buttons);
    m_close = button(this, L"\u5173\u95ED");
    addItem(buttons, m_close);
    addSpacer(buttons);

    finishLayout(this, column);
    // Comes last because connectEvents uses the controls' pointers without testing them.
    connectEvents(true);
}

qzColorPickerAuto::~qzColorPickerAuto()
{
    // The controls are deleted later, by the base class's destructor. A box losing the focus at
    // that point would otherwise call a handler of an object already half destroyed.
    connectEvents(false);
}

void qzColorPickerAuto::connectEvents(bool connect)
{
    // Each control's events come to this dialog's handlers.
    auto link = [this, connect](wxWindow* control, wxEventType type, wxObjectEventFunction handler) {
        // Disconnect finds an entry only by the same type, handler and receiver that Connect was
        // given, so both calls take them from the same arguments.
        if (connect)
            control->Connect(type, handler, nullptr, this);
        else
            control->Disconnect(type, handler, nullptr, this);
    };
    // The handlers are virtual: the pointers name this class, but an override in a derived class
    // such as qzColorPicker receives the call.
    link(m_colourPicker, wxEVT_COLOURPICKER_CHANGED, wxColourPickerEventHandler(qzColorPickerAuto::OnColourChanged));
    link(m_pickFromWindow, wxEVT_BUTTON, wxCommandEventHandler(qzColorPickerAuto::OnPickFromWindow));
    for (wxTextCtrl* box : {m_red, m_green, m_blue}) {
        // The three boxes share their handlers, and qzColorPicker checks all the boxes again,
        // whichever one sent the event.
        link(box, wxEVT_KILL_FOCUS, wxFocusEventHandler(qzColorPickerAuto::OnRGBKillFocus));
        link(box, wxEVT_TEXT_ENTER, wxCommandEventHandler(qzColorPickerAuto::OnRGBTextEnter));
    }
    link(m_apply, wxEVT_BUTTON, wxCommandEventHandler(qzColorPickerAuto::OnApply));
    link(m_restoreDefault, wxEVT_BUTTON, wxCommandEventHandler(qzColorPickerAuto::OnRestoreDefault));
    link(m_close, wxEVT_BUTTON, wxCommandEventHandler(qzColorPickerAuto::OnCloseButton));
}
