#pragma once
// Pieces the colour dialogs' layouts share: a row of the dialog's column, a text that is not wrapped,
// and a stretch spacer.
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace colourlayout {

const int Border = 5;

// A horizontal row, added to the column with proportion 1, expanding.
inline wxBoxSizer* addRow(wxBoxSizer* column)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    column->Add(row, 1, wxEXPAND, Border);
    return row;
}

inline void addSpacer(wxBoxSizer* row)
{
    row->Add(0, 0, 1, wxEXPAND, Border);
}

inline void addItem(wxBoxSizer* row, wxWindow* item, int extraFlags = 0)
{
    row->Add(item, 0, wxALL | extraFlags, Border);
}

inline wxStaticText* unwrappedText(wxWindow* parent, const wxString& label, const wxSize& size = wxDefaultSize)
{
    wxStaticText* text = new wxStaticText(parent, wxID_ANY, label, wxDefaultPosition, size, 0);
    text->Wrap(-1);
    return text;
}

// The sizer on the dialog, laid out, fitted to it, and the dialog centred on the screen.
inline void finishLayout(wxWindow* dialog, wxBoxSizer* column)
{
    dialog->SetSizer(column);
    dialog->Layout();
    column->Fit(dialog);
    dialog->Centre(wxBOTH);
}

}  // namespace colourlayout
