/*
 * Keeps one workstation's wallpaper bitmap and the order of its items. The items are borrowed
 * pointers, so the owner of the records must keep them alive while they are listed. One comparison
 * serves both inserting and sorting, which keeps a list in order as long as its sort type is the
 * one it was last sorted by. Loading a wallpaper drops the old bitmap first and turns to the
 * fallback file when the first cannot be used.
 */
#include "shelltap/CDskWst.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "share/CErrLog.h"
#include "share/DeskMessages.h"
#include "shelltap/BmpFile.h"

namespace {
const wchar_t* const Source = L"DskWst";
}

CDskWst::~CDskWst()
{
    if (bitmap_)
        DeleteObject(bitmap_);
}

bool CDskWst::sortsAfter(const _DskIconItem& element, const _DskIconItem& item, int type)
{
    switch (type) {
    case ByTypeName: {
        const int types = wcscmp(element.typeName, item.typeName);
        return types > 0 || (types == 0 && wcscmp(element.name, item.name) > 0);
    }
    case ByLastWrite:
        return element.lastWrite > item.lastWrite;
    default:
        return wcscmp(element.name, item.name) > 0;
    }
}

void CDskWst::InsertIcon(const _DskIconItem* item)
{
    if (!item)
        return;
    const auto after = std::find_if(icons_.begin(), icons_.end(),
                                    [&](const _DskIconItem* element) { return sortsAfter(*element, *item, sortType_); });
    icons_.insert(after, item);
}

void CDskWst::RemoveIcon(const _DskIconItem* item)
{
    icons_.erase(std::remove(icons_.begin(), icons_.end(), item), icons_.end());
}

int CDskWst::HasIcon(const _DskIconItem* item) const
{
    return std::find(icons_.begin(), icons_.end(), item) != icons_.end() ? 1 : 0;
}

const _DskIconItem* CDskWst::GetIcon(int position) const
{
    return position >= 0 && position < static_cast<int>(icons_.size()) ? icons_[position] : nullptr;
}

void CDskWst::Sort(int type)
{
    // The arguments are swapped: a goes before b exactly when b sorts after a. Equal keys give
    // false both ways, so their order is kept. sortType_ is left alone; the caller sets it for
    // later inserts.
    std::stable_sort(icons_.begin(), icons_.end(), [type](const _DskIconItem* a, const _DskIconItem* b) {
        return sortsAfter(*b, *a, type);
    });
}

int CDskWst::LoadWallpaper(HWND listView, const std::wstring& fallbackPath)
{
    // A bitmap that cannot be deleted stays in bitmap_ with its size, so the handle is not lost.
    if (bitmap_ && !DeleteObject(bitmap_)) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"DeleteObject");
        return DESK_ERR_DELETE_WALLPAPER;
    }
    bitmap_ = nullptr;
    width_ = height_ = 0;
    if (!listView)
        return DESK_ERR_NO_LIST_VIEW;
    const int code = loadFile(listView, wallpaperPath_);
    // A file too large to hold is as unusable as a broken one; only the default's own failure ends the start.
    const bool unusable = code == DESK_ERR_WALLPAPER_FILE || code == DESK_ERR_OUT_OF_MEMORY;
    if (!unusable || fallbackPath.empty() || fallbackPath == wallpaperPath_)
        return code;
    CErrLog::Write(Source, __LINE__, code, (L"unreadable wallpaper, the default one is shown: " + wallpaperPath_).c_str());
    return loadFile(listView, fallbackPath);
}

int CDskWst::loadFile(HWND listView, const std::wstring& path)
{
    BmpImage image;
    const int code = loadBmpFile(path, image, wallpaperByteCap());
    if (code != 0)
        return code;
    BITMAPINFO info{};
    info.bmiHeader = image.header;
    void* bits = nullptr;
    const HDC dc = GetDC(listView);
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Read at once, because ReleaseDC() may change the last error.
    const DWORD error = GetLastError();
    if (dc)
        ReleaseDC(listView, dc);
    if (!bitmap || !bits) {
        CErrLog::Write(Source, __LINE__, error, L"CreateDIBSection");
        if (bitmap)
            DeleteObject(bitmap);
        return DESK_ERR_OUT_OF_MEMORY;
    }
    std::memcpy(bits, image.pixels.data(), image.pixels.size());
    // Set only now, so a failure above leaves no bitmap and a size of 0 by 0, as LoadWallpaper()
    // prepared them.
    bitmap_ = bitmap;
    width_ = image.header.biWidth;
    height_ = image.header.biHeight;
    return 0;
}
