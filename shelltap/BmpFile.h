#pragma once
// The reader of workstation wallpapers: uncompressed bottom-up BMP files of 24 or 32 bits per pixel. The files are
// the user's to change and are parsed inside the shell, so every header field, size and offset is checked before
// it is used, and anything else is refused.
#include <windows.h>

#include <string>
#include <vector>

struct BmpImage
{
    BITMAPINFOHEADER header{};  // always a plain BI_RGB header of 40 bytes, fit for CreateDIBSection
    std::vector<BYTE> pixels;   // header.biSizeImage bytes: padded rows, bottom row first
};

// 0 on success; DESK_ERR_WALLPAPER_FILE for a file that cannot be read or is not such a bitmap;
// DESK_ERR_OUT_OF_MEMORY when the pixels cannot be held: more than maxImageBytes, or no memory for them.
int loadBmpFile(const std::wstring& path, BmpImage& image, ULONGLONG maxImageBytes);

// What a wallpaper may take inside the 32-bit shell: only a screen-sized part of it is ever shown, so a few
// screens' worth at 32 bits per pixel, which leaves room for a change of resolution.
ULONGLONG wallpaperByteCap();

// Padded bytes of one row, 0 when the width or bit count is out of range.
DWORD bmpRowBytes(LONG width, WORD bitCount);
