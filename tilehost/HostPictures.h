#pragma once
// Picture helpers of the host: the GDI+ encoder lookup, aligned drawing and a window's screen capture.
#include <windows.h>

namespace Gdiplus {
class Bitmap;
class Image;
}
class wxBitmap;

// Alignment flags of drawImageAligned (the host's own, not the toolkit's).
enum EnumHostAlign
{
    EHA_LEFT = 1,
    EHA_RIGHT = 2,
    EHA_TOP = 4,
    EHA_BOTTOM = 8
};

// The picture of a file (any format wx reads), as 32-bit ARGB; null when the file is missing or is no
// picture.
Gdiplus::Bitmap* loadPicture(const wchar_t* path);

// Index of the first encoder whose MIME type equals mimeType exactly (case-sensitive), its class id
// copied; -1 when there is none or the list cannot be read.
int getEncoderClsid(const wchar_t* mimeType, CLSID* clsid);

// Draws image at its own size onto target, placed by the flags (else centred on that axis); clear first
// empties the target to transparent black.
void drawImageAligned(Gdiplus::Bitmap* target, Gdiplus::Image* image, int flags, bool clear);

// Where drawImageAligned places an image of imageSize in targetSize.
POINT alignedOrigin(SIZE targetSize, SIZE imageSize, int flags);

// Copies the window's screen rectangle from the screen into bitmap, remade at the window's size (32 bpp)
// when its size differs. False when nothing could be copied.
bool captureWindow(HWND window, wxBitmap& bitmap);
