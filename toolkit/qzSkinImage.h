#pragma once
// What every skinned control does with its pictures and its own area.
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

class wxGraphicsContext;

// A skin picture by name from the toolkit's image folder; a missing one is an invalid bitmap, without a box.
wxBitmap loadSkinImage(const wxString& name, wxBitmapType type = wxBITMAP_TYPE_ANY);
// Fills rect with colour through the graphics context, without an outline.
void fillArea(wxGraphicsContext& gc, const wxRect& rect, const wxColour& colour);
