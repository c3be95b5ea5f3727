#pragma once
// A skin picture with the place where it was last drawn.
#include <string>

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

// Loads a picture from a file into *slot (the old one deleted). A picture that cannot be read, or is empty, gives
// false, sets the exit error code 111 and is named in the log.
bool loadPicture(const wchar_t* path, Gdiplus::Bitmap*& slot);
// The path of the first picture that failed to load since the start (or the last forget), for the box that ends
// the program; empty when none failed.
const std::wstring& unreadablePicture();
void forgetUnreadablePicture();
bool loadImageItem(const wchar_t* path, _imageItem& item);
RECT getImageItemRect(const _imageItem& item);
void drawImageItem(Gdiplus::Graphics& graphics, _imageItem& item, int x, int y);
// Redraws the part of an item, already placed, that falls into the destination rectangle.
void drawImageItemPart(Gdiplus::Graphics& graphics, const _imageItem& item, int x, int y, int width, int height);
