/*
 * Builds a complete bitmap file in memory as a byte string: file header, info header, then the
 * pixel rows.
 */
#pragma once
// Wallpaper files for the tests: plain 24-bit bottom-up bitmaps of one colour.
#include <windows.h>

#include <string>

#include "shelltap/BmpFile.h"

inline std::string solidBitmapFile(LONG width, LONG height, BYTE blue)
{
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    // Bitmap rows are padded to a multiple of four bytes, so three pixels take 9 bytes of colour
    // but 12 per row.
    const DWORD row = bmpRowBytes(width, 24);
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + row * height;
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
    std::string pixels(row * height, '\0');
    for (LONG y = 0; y < height; ++y) {
        // Blue is the first byte of each pixel; green, red and padding stay zero.
        for (LONG x = 0; x < width; ++x)
            pixels[y * row + x * 3] = static_cast<char>(blue);
    }
    return bytes + pixels;
}
