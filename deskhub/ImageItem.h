#pragma once
// A skin picture with the place where it was last drawn.
#include "deskhub/GdiplusFwd.h"

struct _imageItem
{
    Gdiplus::Bitmap* image = nullptr;  // owned
    int x = -1;
    int y = -1;

    _imageItem() = default;
    ~_imageItem() { delete image; }
    _imageItem(const _imageItem&) = delete;
    _imageItem& operator=(const _imageItem&) = delete;
};

// Loads a picture from a file into *slot (the old one deleted). A picture that cannot be read sets the exit
// error code 111; an empty one gives false as well.
bool loadPicture(const wchar_t* path, Gdiplus::Bitmap*& slot);
bool loadImageItem(const wchar_t* path, _imageItem& item);
RECT getImageItemRect(const _imageItem& item);
void drawImageItem(Gdiplus::Graphics& graphics, _imageItem& item, int x, int y);
// Redraws the part of an item, already placed, that falls into the destination rectangle.
void drawImageItemPart(Gdiplus::Graphics& graphics, const _imageItem& item, int x, int y, int width, int height);
