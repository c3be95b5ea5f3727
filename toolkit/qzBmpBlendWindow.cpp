/*
 * Sets up a layered frame on the shared base and minimises it through wx's own iconising.
 */
#include "toolkit/qzBmpBlendWindow.h"

qzBmpBlendWindow::qzBmpBlendWindow(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                   const wxSize& size, long style)
    : qzBmpBlendBase<wxFrame>(parent, id, title, pos, size, style, wxT("frame"))
{
}

void qzBmpBlendWindow::minimize()
{
    Iconize(true);
}
