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
// Tells the system that these parts of window need no native repaint.
void validateWindowRegion(wxWindow* window, const wxRegion& region);
void validateWindowRect(wxWindow* window, const wxRect& rect);
// True when the region's bounding box has a width and a height.
bool hasArea(const wxRegion& region);
