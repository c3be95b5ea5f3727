/*
 * Loads skin pictures through GDI+ and draws them at pixel positions. Loading replaces the bitmap
 * in the caller's slot; a file that fails sets the exit code, is logged, and its path is kept if
 * it is the first. Drawing a whole item records where it was put, and both the item's rectangle
 * and the partial redraw work from that place, so drawImageItem has to run before
 * drawImageItemPart.
 */
#include "deskhub/ImageItem.h"

#include "deskhub/ExitErrorCode.h"
#include "share/CErrLog.h"

namespace {

std::wstring& firstUnreadablePicture()
{
    static std::wstring path;
    return path;
}

// Code 111, the picture named in the log, and kept for the box shown at the end when it is the first.
void pictureFailed(int line, const wchar_t* path, const wchar_t* why)
{
    setExitErrorCode(111);
    CErrLog::Write(L".\\ImageItem", line, std::wstring(L"code: 111 ") + why + path);
    if (firstUnreadablePicture().empty())
        firstUnreadablePicture() = path;
}

}  // namespace

bool loadPicture(const wchar_t* path, Gdiplus::Bitmap*& slot)
{
    // The old picture goes first, so a null path or an unreadable file leaves the slot null.
    delete slot;
    slot = nullptr;
    if (!path)
        return false;
    Gdiplus::Bitmap* loaded = Gdiplus::Bitmap::FromFile(path);
    // FromFile can return an object even when the file could not be read, so the status is checked
    // as well as the pointer.
    if (!loaded || loaded->GetLastStatus() != Gdiplus::Ok) {
        delete loaded;
        pictureFailed(__LINE__, path, L"The picture could not be loaded: ");
        return false;
    }
    slot = loaded;
    if (loaded->GetWidth() == 0 || loaded->GetHeight() == 0) {
        pictureFailed(__LINE__, path, L"The picture is empty: ");
        return false;
    }
    return true;
}

const std::wstring& unreadablePicture() { return firstUnreadablePicture(); }

void forgetUnreadablePicture() { firstUnreadablePicture().clear(); }

bool loadImageItem(const wchar_t* path, _imageItem& item) { return loadPicture(path, item.image); }

RECT getImageItemRect(const _imageItem& item)
{
    if (!item.image)
        return RECT{item.x, item.y, item.x, item.y};
    // A 30 x 20 picture at (5, 7) gives {5, 7, 35, 27}; right and bottom are exclusive.
    return RECT{item.x, item.y, item.x + static_cast<LONG>(item.image->GetWidth()),
                item.y + static_cast<LONG>(item.image->GetHeight())};
}

void drawImageItem(Gdiplus::Graphics& graphics, _imageItem& item, int x, int y)
{
    item.x = x;
    item.y = y;
    if (!item.image)
        return;
    HighQualitySmoothing smoothing(graphics);
    // The pixel size is passed because DrawImage would otherwise scale by the resolution stored in
    // the picture.
    graphics.DrawImage(item.image, x, y, static_cast<INT>(item.image->GetWidth()),
                       static_cast<INT>(item.image->GetHeight()));
}

void drawImageItemPart(Gdiplus::Graphics& graphics, const _imageItem& item, int x, int y, int width, int height)
{
    if (!item.image)
        return;
    HighQualitySmoothing smoothing(graphics);
    // Subtracting the item's place turns a destination point into a picture offset: with the item
    // at x 10, a redraw at x 25 copies from picture column 15.
    graphics.DrawImage(item.image, Gdiplus::Rect(x, y, width, height), x - item.x, y - item.y, width, height,
                       Gdiplus::UnitPixel);
}
