/*
 * Closes the dialog on a plain Escape, and ends its modal loop with wxID_CANCEL when the base asks
 * because the owner is being destroyed.
 */
#include "toolkit/qzBmpBlendDialog.h"

qzBmpBlendDialog::qzBmpBlendDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                   const wxSize& size, long style)
    : qzBmpBlendBase<wxDialog>(parent, id, title, pos, size, style, wxT("dialog"))
{
    Bind(wxEVT_CHAR_HOOK, &qzBmpBlendDialog::onCharHook, this);
}

void qzBmpBlendDialog::onCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE || event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    // Not skipped, so wx's own Escape handling does not act on the same key.
    Close();
}

void qzBmpBlendDialog::minimize()
{
    ::ShowWindow(static_cast<HWND>(GetHWND()), SW_MINIMIZE);
}

bool qzBmpBlendDialog::endModalLoop()
{
    if (!IsModal())
        return false;
    EndModal(wxID_CANCEL);
    return true;
}
