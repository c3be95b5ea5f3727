#pragma once
// Composes the strip's tiles on one process-wide canvas the size of the tile background: the background, the
// workstation's wallpaper in miniature and its name. Every composed tile is copied from the canvas at once.
#include <string>

#include "deskhub/GdiplusFwd.h"

class CWstTileComposer
{
public:
    static constexpr int WallpaperTop = 8;
    static constexpr int WallpaperHeight = 74;
    static constexpr int NameTop = 82;
    static constexpr int NameHeight = 22;
    static constexpr size_t MaxShownNameLength = 7;

    static CWstTileComposer& Instance();

    void SetBackgroundPath(const std::wstring& path) { backgroundPath = path; }
    // Loads the background into the canvas on first use; false (exit code 111) when it cannot be read.
    bool Prepare();
    // The canvas with the tile, or null. A full reset starts from the background; a wallpaper path or a name
    // redraws only their bands.
    Gdiplus::Bitmap* Compose(const wchar_t* wallpaperPath, const wchar_t* name, bool fullReset);
    int Width() const;
    int Height() const;
    // Frees the canvas (at the end of the program or of a test).
    void Release();

    // The part of a name a tile shows.
    static std::wstring ShownName(const std::wstring& name) { return name.substr(0, MaxShownNameLength); }

private:
    CWstTileComposer() = default;
    void clearBand(int x, int y, int width, int height);
    void drawName(const std::wstring& name, const Gdiplus::Bitmap& background);

    std::wstring backgroundPath;
    Gdiplus::Bitmap* canvas = nullptr;
    Gdiplus::Graphics* graphics = nullptr;
};
