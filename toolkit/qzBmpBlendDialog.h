#pragma once
// Layered dialog painted from the shared buffer (see qzBmpBlendBase); shown modal or modeless.
#include <wx/dialog.h>

#include "toolkit/qzBmpBlendBase.h"

class qzBmpBlendDialog : public qzBmpBlendBase<wxDialog>
{
public:
    qzBmpBlendDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);

    // The native minimise of the window.
    void minimize() override;

protected:
    bool endModalLoop() override;

private:
    // Escape closes the dialog as the window's close request does: a modal loop ends with wxID_CANCEL,
    // a modeless dialog is hidden unless its owner handles the close.
    void onCharHook(wxKeyEvent& event);
};
