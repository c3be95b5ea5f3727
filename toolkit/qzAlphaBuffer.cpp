/*
 * Creates, clears, blends, copies and compares 32-bit bitmaps with premultiplied alpha. Most
 * operations lock the bitmap's DIB memory and walk the rectangles of a region, cut to the bitmap,
 * so areas reaching outside are harmless; blendInto leaves the work to GDI instead. GDI drawing is
 * flushed before the bytes are touched and after a blend, which lets both ways be mixed on one
 * bitmap. False means that a bitmap could not be used, except in samePixels, where it can also
 * mean a difference.
 */
#include "toolkit/qzAlphaBuffer.h"

#include "toolkit/qzBitmapSelection.h"

#include <cstring>
#include <wx/msw/wrapwin.h>

namespace {

struct DibBits
{
    unsigned char* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool bottomUp = false;

    // Bottom-up bitmaps store the last row first: with a height of 10, row 0 lies at stored row 9.
    unsigned char* row(int y) const { return bits + (bottomUp ? height - 1 - y : y) * stride; }
};

// Accepts only 32-bit DIB sections, since for other bitmaps GetObject fills a smaller structure
// and the size test fails. The pointer in dib is valid only as long as the bitmap's handle lives.
bool lockDib(const wxBitmap& bitmap, DibBits& dib)
{
    if (!bitmap.IsOk())
        return false;
    DIBSECTION section;
    if (::GetObject(static_cast<HBITMAP>(bitmap.GetHBITMAP()), sizeof(section), &section) != sizeof(section))
        return false;
    if (!section.dsBm.bmBits || section.dsBm.bmBitsPixel != 32)
        return false;
    ::GdiFlush();  // pending GDI drawing must land before the bits are touched
    dib.bits = static_cast<unsigned char*>(section.dsBm.bmBits);
    dib.width = section.dsBm.bmWidth;
    dib.height = section.dsBm.bmHeight;
    dib.stride = section.dsBm.bmWidthBytes;
    dib.bottomUp = section.dsBmih.biHeight > 0;
    return true;
}

// Calls rowPair(pixels of a, pixels of b, bytes) for every row of every rectangle of area (b's pixel
// coordinates; a's are moved by offset), limited to both bitmaps; stops when it returns false.
template <class RowPair>
bool forEachRowPair(const DibBits& a, const DibBits& b, const wxRegion& area, const wxPoint& offset,
                    RowPair rowPair)
{
    if (!area.IsOk())
        return true;
    const wxRect bBounds(0, 0, b.width, b.height);
    // Moves a's bounds into b's coordinates: with an offset of 5 and a width of 100, a covers
    // columns -5 to 94 of b.
    const wxRect aBoundsInB(-offset.x, -offset.y, a.width, a.height);
    for (wxRegionIterator it(area); it; ++it) {
        const wxRect rect = it.GetRect().Intersect(bBounds).Intersect(aBoundsInB);
        if (rect.width <= 0 || rect.height <= 0)
            continue;
        const size_t bytes = static_cast<size_t>(rect.width) * 4;
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            if (!rowPair(a.row(y + offset.y) + (rect.x + offset.x) * 4, b.row(y) + rect.x * 4, bytes))
                return false;
        }
    }
    return true;
}

// x * y / 255, rounded, for x and y from 0 to 255.
inline unsigned scale255(unsigned x, unsigned y)
{
    // Divides by 255 without a division: 255 * 255 + 128 is 65153, adding 65153 >> 8 = 254 gives
    // 65407, and >> 8 gives 255.
    const unsigned product = x * y + 128;
    return (product + (product >> 8)) >> 8;
}

// Source-over of a premultiplied source pixel (blue, green, red, alpha) onto a pixel of the buffer.
inline void composeOver(unsigned char* pixel, const unsigned (&source)[4])
{
    // No source channel may exceed its alpha, or the sum could pass 255 and wrap in the byte. At
    // the limit, 128 with alpha 128 over 255 gives 128 + 127 = 255.
    const unsigned remaining = 255 - source[3];
    for (int channel = 0; channel < 4; ++channel)
        pixel[channel] = static_cast<unsigned char>(source[channel] + scale255(pixel[channel], remaining));
}

}  // namespace

bool createAlphaBuffer(wxBitmap& bitmap, const wxSize& size)
{
    // An empty size becomes one pixel, so that a bitmap can still be created.
    int width = size.GetWidth() > 0 ? size.GetWidth() : 1;
    int height = size.GetHeight() > 0 ? size.GetHeight() : 1;
    if (!bitmap.Create(width, height, 32))
        return false;
    bitmap.UseAlpha(true);
    return clearToTransparent(bitmap, wxRegion(0, 0, width, height));
}

bool clearToTransparent(wxBitmap& bitmap, const wxRegion& area)
{
    DibBits dib;
    if (!lockDib(bitmap, dib))
        return false;
    if (!area.IsOk())
        return true;
    const wxRect bounds(0, 0, dib.width, dib.height);
    for (wxRegionIterator it(area); it; ++it) {
        wxRect rect = it.GetRect().Intersect(bounds);
        if (rect.width <= 0 || rect.height <= 0)
            continue;
        for (int y = rect.y; y < rect.y + rect.height; ++y)
            std::memset(dib.row(y) + rect.x * 4, 0, static_cast<size_t>(rect.width) * 4);
    }
    return true;
}

bool blendInto(wxBitmap& dest, const wxRegion& clip, const wxPoint& destPos, const wxBitmap& source,
               const wxRect& sourceRect)
{
    if (sourceRect.width <= 0 || sourceRect.height <= 0 || clip.IsEmpty())
        return true;
    qzBitmapSelection target(dest);
    qzBitmapSelection from(source);
    if (!target.ok() || !from.ok())
        return false;
    ::SelectClipRgn(target.dc(), static_cast<HRGN>(clip.GetHRGN()));
    // The constant alpha of 255 leaves the weight to each pixel's own alpha, and AC_SRC_ALPHA
    // expects premultiplied colours.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    BOOL done = ::GdiAlphaBlend(target.dc(), destPos.x, destPos.y, sourceRect.width, sourceRect.height, from.dc(),
                                sourceRect.x, sourceRect.y, sourceRect.width, sourceRect.height, blend);
    ::GdiFlush();
    return done != FALSE;
}

// Coverage holds one byte per pixel of box, row by row, from 0 for untouched to 255 for wholly
// covered. It must hold at least width times height bytes, or nothing is drawn.
bool blendCoverage(wxBitmap& bitmap, const wxRegion& clip, const wxRect& box, const wxColour& colour,
                   const std::vector<unsigned char>& coverage)
{
    if (box.width <= 0 || box.height <= 0 || coverage.size() < static_cast<size_t>(box.width) * box.height)
        return false;
    DibBits dib;
    if (!lockDib(bitmap, dib))
        return false;
    if (!clip.IsOk())
        return true;
    const wxRect inBitmap = wxRect(box).Intersect(wxRect(0, 0, dib.width, dib.height));
    const auto sourceFor = [&colour](unsigned share, unsigned (&source)[4]) {
        // Coverage first scales the colour's alpha, and the result premultiplies the channels:
        // alpha 128 at coverage 128 gives 64.
        const unsigned a = scale255(colour.Alpha(), share);
        source[0] = scale255(colour.Blue(), a);
        source[1] = scale255(colour.Green(), a);
        source[2] = scale255(colour.Red(), a);
        source[3] = a;
    };
    unsigned whole[4];  // most pixels are wholly covered
    sourceFor(255, whole);
    for (wxRegionIterator it(clip); it; ++it) {
        const wxRect rect = it.GetRect().Intersect(inBitmap);
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            unsigned char* pixel = dib.row(y) + rect.x * 4;
            // The index counts from the box's corner, not the bitmap's: in a box 20 wide, one row
            // down and two columns in is entry 22.
            const unsigned char* share = &coverage[static_cast<size_t>(y - box.y) * box.width + (rect.x - box.x)];
            for (int x = 0; x < rect.width; ++x, pixel += 4) {
                if (share[x] == 255) {
                    composeOver(pixel, whole);
                } else if (share[x] != 0) {
                    unsigned source[4];
                    sourceFor(share[x], source);
                    composeOver(pixel, source);
                }
            }
        }
    }
    return true;
}

// The area is in source coordinates, and offset leads from there to the destination. Alpha is
// copied along, not blended.
bool copyPixels(wxBitmap& dest, const wxBitmap& source, const wxRegion& area, const wxPoint& offset)
{
    DibBits to, from;
    if (!lockDib(dest, to) || !lockDib(source, from))
        return false;
    return forEachRowPair(to, from, area, offset, [](unsigned char* d, const unsigned char* s, size_t bytes) {
        std::memcpy(d, s, bytes);
        return true;
    });
}

// Pixels outside either bitmap are not compared, so an area that misses one of them counts as
// equal.
bool samePixels(const wxBitmap& a, const wxBitmap& b, const wxRegion& area, const wxPoint& offset)
{
    DibBits first, second;
    if (!lockDib(a, first) || !lockDib(b, second))
        return false;
    return forEachRowPair(first, second, area, offset, [](const unsigned char* x, const unsigned char* y,
                                                          size_t bytes) { return std::memcmp(x, y, bytes) == 0; });
}
