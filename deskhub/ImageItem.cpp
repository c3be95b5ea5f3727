#include "deskhub/ImageItem.h"

#include "deskhub/DeskRoutines.h"
#include "share/CErrLog.h"

namespace {

class HighQualitySmoothing
{
public:
    explicit HighQualitySmoothing(Gdiplus::Graphics& graphics)
        : graphics_(graphics), previous_(graphics.GetSmoothingMode())
    {
        graphics_.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    }
    ~HighQualitySmoothing() { graphics_.SetSmoothingMode(previous_); }

private:
    Gdiplus::Graphics& graphics_;
    Gdiplus::SmoothingMode previous_;
};

}  // namespace

bool loadPicture(const wchar_t* path, Gdiplus::Bitmap*& slot)
{
    delete slot;
    slot = nullptr;
    if (!path)
        return false;
    Gdiplus::Bitmap* loaded = Gdiplus::Bitmap::FromFile(path);
    if (!loaded || loaded->GetLastStatus() != Gdiplus::Ok) {
        delete loaded;
        setExitErrorCode(111);
        CErrLog::Write(L".\\LayeredWnd", __LINE__, L"code: 111 The picture could not be loaded: " + std::wstring(path));
        return false;
    }
    slot = loaded;
    return loaded->GetWidth() != 0 && loaded->GetHeight() != 0;
}

bool loadImageItem(const wchar_t* path, _imageItem& item) { return loadPicture(path, item.image); }

RECT getImageItemRect(const _imageItem& item)
{
    if (!item.image)
        return RECT{item.x, item.y, item.x, item.y};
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
    graphics.DrawImage(item.image, x, y, static_cast<INT>(item.image->GetWidth()),
                       static_cast<INT>(item.image->GetHeight()));
}

void drawImageItemPart(Gdiplus::Graphics& graphics, const _imageItem& item, int x, int y, int width, int height)
{
    if (!item.image)
        return;
    HighQualitySmoothing smoothing(graphics);
    graphics.DrawImage(item.image, Gdiplus::Rect(x, y, width, height), x - item.x, y - item.y, width, height,
                       Gdiplus::UnitPixel);
}
