#pragma once
// One workstation inside the shell: its wallpaper, read into a DIB section, and its desktop file items in slot
// order.
#include <windows.h>

#include <string>
#include <vector>

#include "shelltap/DskIconItem.h"

class CDskWst
{
public:
    enum SortType { ByName = 0, ByTypeName = 1, ByLastWrite = 2 };

    explicit CDskWst(int sortType) : sortType_(sortType) {}
    ~CDskWst();
    CDskWst(const CDskWst&) = delete;
    CDskWst& operator=(const CDskWst&) = delete;

    // Before the first element that sorts after it; equal keys keep their arrival order.
    void InsertIcon(const _DskIconItem* item);
    void RemoveIcon(const _DskIconItem* item);
    int HasIcon(const _DskIconItem* item) const;
    const _DskIconItem* GetIcon(int position) const;
    // Stable, ascending by the keys of `type`.
    void Sort(int type);
    void ClearIcons() { icons_.clear(); }
    const std::vector<const _DskIconItem*>& icons() const { return icons_; }
    int sortType() const { return sortType_; }
    void setSortType(int type) { sortType_ = type; }

    const std::wstring& wallpaperPath() const { return wallpaperPath_; }
    void setWallpaperPath(const std::wstring& path) { wallpaperPath_ = path; }
    // Reads the wallpaper file into a DIB section for `listView`'s DC; a file that is not a wallpaper we can read
    // is logged and `fallbackPath` (the default wallpaper) is read in its place. 0 or the failure code.
    int LoadWallpaper(HWND listView, const std::wstring& fallbackPath);
    HBITMAP wallpaper() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // True when `element` sorts after `item` by `type`.
    static bool sortsAfter(const _DskIconItem& element, const _DskIconItem& item, int type);

private:
    int loadFile(HWND listView, const std::wstring& path);

    std::vector<const _DskIconItem*> icons_;
    int sortType_;
    std::wstring wallpaperPath_;
    HBITMAP bitmap_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};
