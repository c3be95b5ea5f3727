#pragma once
// Geometry shared by the paint framework.
#include <wx/gdicmn.h>
#include <wx/region.h>

class wxWindow;

// Position of a's client origin in b's client coordinates.
wxPoint getWindowOffset(wxWindow* a, wxWindow* b);
// getWindowOffset of window in its top-level parent.
wxPoint getTopWindowOffset(wxWindow* window);
// Moves a valid region by offset.
void offsetRegion(wxRegion& region, const wxPoint& offset);
// True when the region's bounding box has a width and a height.
bool hasArea(const wxRegion& region);
