#pragma once
// The paint buffers are 32-bit bitmaps with premultiplied alpha. Two rules keep them so:
// - a buffer is always marked as having alpha, or a graphics context drawn on it makes it opaque;
// - a DC Clear() with a transparent brush does nothing, so areas are cleared with clearToTransparent.
#include <vector>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/region.h>

// (Re)creates bitmap in place at size (at least 1x1): 32 bits, marked as alpha, every pixel zero.
bool createAlphaBuffer(wxBitmap& bitmap, const wxSize& size);
// Sets colour and alpha of every pixel of area (bitmap pixel coordinates) to zero.
bool clearToTransparent(wxBitmap& bitmap, const wxRegion& area);
// Composes sourceRect of source over dest at destPos (source-over with per-pixel alpha), only inside clip
// (dest pixel coordinates).
bool blendInto(wxBitmap& dest, const wxRegion& clip, const wxPoint& destPos, const wxBitmap& source,
               const wxRect& sourceRect);
// Composes colour (its alpha not premultiplied) over box (bitmap pixel coordinates), each pixel taking the
// share coverage gives it (box.width x box.height values, row by row, 0 to 255), only inside clip.
bool blendCoverage(wxBitmap& bitmap, const wxRegion& clip, const wxRect& box, const wxColour& colour,
                   const std::vector<unsigned char>& coverage);
// Copies the pixels of area (source pixel coordinates) to the same place moved by offset in dest, as they are
// (no blending); what lies outside either bitmap is left out.
bool copyPixels(wxBitmap& dest, const wxBitmap& source, const wxRegion& area, const wxPoint& offset);
// True when every pixel of area in b (limited to both bitmaps) equals the pixel of a at its place moved by offset.
bool samePixels(const wxBitmap& a, const wxBitmap& b, const wxRegion& area, const wxPoint& offset);
