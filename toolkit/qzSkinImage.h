#pragma once
// What every skinned control does with its pictures and its own area.
#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/pen.h>

class qzKeptPicture;
class qzPaintDC;
class qzTransCommonObject;
class wxGraphicsContext;
class wxWindow;
class wxGraphicsPath;

// A skin picture by name from the toolkit's image folder; a missing one is an invalid bitmap, without a box.
wxBitmap loadSkinImage(const wxString& name, wxBitmapType type = wxBITMAP_TYPE_ANY);
// The same, stretched to size (smoothly) unless it has that size already.
wxBitmap loadSkinImageSized(const wxString& name, const wxSize& size, wxBitmapType type = wxBITMAP_TYPE_ANY);
// Fills rect with colour through the graphics context, without an outline.
void fillArea(wxGraphicsContext& gc, const wxRect& rect, const wxColour& colour);
// Adds rect to path, its corners rounded by radius when radius is above 0.
void addOutline(wxGraphicsPath& path, const wxRect& rect, double radius);
// Fills rect (client coordinates) with the brush's colour inside a ring of the pen's colour and width along
// its edge pixels, straight into the paint context's buffer and inside its clipping (a transparent pen draws
// no ring, a transparent brush leaves the inside as it was). Drawn by the toolkit itself: a graphics
// context costs far more for so plain a shape, and its stroke lands a pixel off the edge.
bool fillFramedArea(qzPaintDC& dc, const wxRect& rect, double radius, const wxPen& pen, const wxBrush& brush);
// Paints a layered window's paint region: cleared, then picture stretched over the client area, or the
// area filled with fallback when the picture is not there. With keep, the painted picture is kept there
// and copied back instead of drawn again while it stays current.
void paintWindowBackground(qzTransCommonObject* object, wxWindow* window, const wxBitmap& picture,
                           const wxBrush& fallback, qzKeptPicture* keep = nullptr);
