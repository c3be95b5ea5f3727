/*
 * Loads picture files as GDI+ bitmaps, draws pictures aligned on a bitmap, finds GDI+ encoders and
 * copies a window off the screen. loadPicture lets wx decode the file and pictureOf copies the
 * pixels into a new bitmap, which the caller has to delete. drawImageAligned takes its position
 * from alignedOrigin, which works out each axis with alignedOffset. The GDI+ calls need
 * GdiplusStartup to have run before them.
 */
#include "tilehost/HostPictures.h"

#include <gdiplus.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cstddef>
#include <cwchar>
#include <vector>

namespace {

// A GDI+ picture of image's pixels, with its alpha when it has one.
Gdiplus::Bitmap* pictureOf(const wxImage& image)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    auto* picture = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
    Gdiplus::BitmapData bits = {};
    Gdiplus::Rect whole(0, 0, width, height);
    // A GDI+ constructor cannot return an error, so its status is asked for before the pixels are
    // locked.
    if (picture->GetLastStatus() != Gdiplus::Ok ||
        picture->LockBits(&whole, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &bits) != Gdiplus::Ok) {
        delete picture;
        return nullptr;
    }
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    for (int y = 0; y < height; ++y) {
        // Each row is found through Stride, which may be larger than width * 4 or negative; the
        // signed product keeps both cases right.
        auto* row = static_cast<unsigned char*>(bits.Scan0) + static_cast<ptrdiff_t>(y) * bits.Stride;
        for (int x = 0; x < width; ++x, rgb += 3, row += 4) {
            // 32-bit ARGB lies in memory as blue, green, red, alpha, while wx keeps red, green,
            // blue: an opaque pixel 255, 128, 0 is stored as 0, 128, 255, 255.
            row[0] = rgb[2];
            row[1] = rgb[1];
            row[2] = rgb[0];
            row[3] = alpha ? *alpha++ : 255;
        }
    }
    picture->UnlockBits(&bits);
    return picture;
}

}  // namespace

// Decoded by wx rather than by GDI+: GDI+ reads files through the imaging component, which costs every
// host about a megabyte of memory for the few skin pictures it loads.
Gdiplus::Bitmap* loadPicture(const wchar_t* path)
{
    if (!path || !*path)
        return nullptr;
    wxLogNull quiet;  // a missing or broken file is answered with null, not a message box
    wxImage image;
    if (!image.LoadFile(wxString(path), wxBITMAP_TYPE_ANY) || !image.IsOk())
        return nullptr;
    // pictureOf reads alpha but no mask, so the mask is turned into alpha first; otherwise the
    // masked pixels would come out opaque.
    if (image.HasMask() && !image.HasAlpha())
        image.InitAlpha();
    return pictureOf(image);
}

int getEncoderClsid(const wchar_t* mimeType, CLSID* clsid)
{
    if (!mimeType || !clsid)
        return -1;
    UINT count = 0;
    UINT bytes = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || count == 0 || bytes == 0)
        return -1;
    // The size is in bytes, not entries: the strings that the entries point to lie in the same
    // block, so it must outlive the search.
    std::vector<BYTE> buffer(bytes);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, bytes, encoders) != Gdiplus::Ok)
        return -1;
    for (UINT i = 0; i < count; ++i) {
        if (encoders[i].MimeType && std::wcscmp(encoders[i].MimeType, mimeType) == 0) {
            *clsid = encoders[i].Clsid;
            return static_cast<int>(i);
        }
    }
    return -1;
}

static int alignedOffset(double free, bool atStart, bool atEnd)
{
    if (atStart)
        return 0;
    if (atEnd)
        return static_cast<int>(free);
    return static_cast<int>(free / 2.0);  // truncated toward zero, negative when the image is larger
}

// A target 100 wide and an image 33 wide leave 67, so a centred image starts at 33; an image 5
// wider than the target starts at -2. If both flags of an axis are set, left and top win.
POINT alignedOrigin(SIZE targetSize, SIZE imageSize, int flags)
{
    const double freeX = static_cast<double>(targetSize.cx) - imageSize.cx;
    const double freeY = static_cast<double>(targetSize.cy) - imageSize.cy;
    return POINT{alignedOffset(freeX, (flags & EHA_LEFT) != 0, (flags & EHA_RIGHT) != 0),
                 alignedOffset(freeY, (flags & EHA_TOP) != 0, (flags & EHA_BOTTOM) != 0)};
}

void drawImageAligned(Gdiplus::Bitmap* target, Gdiplus::Image* image, int flags, bool clear)
{
    if (!target || !image)
        return;
    Gdiplus::Graphics surface(target);
    surface.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    surface.SetPageUnit(Gdiplus::UnitPixel);
    surface.SetPageScale(1.0f);
    if (clear)
        surface.Clear(Gdiplus::Color(0, 0, 0, 0));
    const SIZE imageSize{static_cast<LONG>(image->GetWidth()), static_cast<LONG>(image->GetHeight())};
    const SIZE targetSize{static_cast<LONG>(target->GetWidth()), static_cast<LONG>(target->GetHeight())};
    POINT at = alignedOrigin(targetSize, imageSize, flags);
    // The destination rectangle has the image's pixel size, so the resolution stored in the
    // picture does not scale it.
    surface.DrawImage(image, Gdiplus::Rect(at.x, at.y, imageSize.cx, imageSize.cy), 0, 0, imageSize.cx,
                      imageSize.cy, Gdiplus::UnitPixel);
}

bool captureWindow(HWND window, wxBitmap& bitmap)
{
    RECT rect = {};
    if (!window || !GetWindowRect(window, &rect))
        return false;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return false;
    // A bitmap that already has the window's size is reused, so repeated captures need no new one.
    if (!bitmap.IsOk() || bitmap.GetWidth() != width || bitmap.GetHeight() != height)
        bitmap.Create(width, height, 32);
    HDC screen = GetDC(nullptr);
    bool copied = false;
    {
        wxMemoryDC memory(bitmap);
        HDC target = static_cast<HDC>(memory.GetHDC());
        // The source is the screen and not the window's own DC, so whatever covers the window is
        // copied too.
        copied = target && BitBlt(target, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
        // The bitmap is taken out of the memory DC before the DC goes, so the caller can use it
        // freely afterwards.
        memory.SelectObject(wxNullBitmap);
    }
    ReleaseDC(nullptr, screen);
    return copied;
}
