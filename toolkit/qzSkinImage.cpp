#include "toolkit/qzSkinImage.h"

#include <wx/graphics.h>
#include <wx/log.h>

#include "toolkit/qzRenderer.h"

wxBitmap loadSkinImage(const wxString& name, wxBitmapType type)
{
    wxLogNull quiet;
    return wxBitmap(getImagePath(false, name), type);
}

void fillArea(wxGraphicsContext& gc, const wxRect& rect, const wxColour& colour)
{
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(wxBrush(colour));
    gc.DrawRectangle(rect.x, rect.y, rect.width, rect.height);
}
