/*
 * Decides workstation switches, drops and wallpaper scaling from plain values, without keeping
 * state. Impossible input is answered by a special result (-1, 0, Nothing or an error number)
 * rather than an exception.
 */
#include "deskhub/WorkstationRules.h"

#include <algorithm>
#include <cwctype>

int switchRequestTarget(WPARAM wParam, LPARAM lParam, int current, int count)
{
    if (count <= 0)
        return -1;
    switch (LOWORD(wParam)) {
    // The range is checked on the full LPARAM before it is narrowed to int.
    case 0: return lParam >= 0 && lParam < count ? static_cast<int>(lParam) : -1;
    // Adding count before subtracting keeps the remainder from going negative: from 0 with 4
    // tiles, previous gives 3 % 4 = 3.
    case 1: return lParam ? (current + 1) % count : (current + count - 1) % count;
    default: return 0;
    }
}

int stepTarget(WPARAM wParam, int current, int count)
{
    if (count <= 0)
        return 0;
    return wParam == 0 ? (current + count + 1) % count : (current + count - 1) % count;
}

bool isWallpaperPictureName(const std::wstring& file)
{
    // Only the part after the last dot counts, in any letter case, so "a.b.PNG" is accepted.
    const size_t dot = file.find_last_of(L'.');
    if (dot == std::wstring::npos)
        return false;
    std::wstring extension = file.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return extension == L".bmp" || extension == L".png" || extension == L".jpg" || extension == L".jpeg";
}

DropAction dropAction(bool fromDesktopFolder, int fileCount, const std::wstring& firstFile, int dragDropMode,
                      bool controlDown)
{
    if (fileCount <= 0)
        return DropAction::Nothing;
    if (!fromDesktopFolder)
        return fileCount > 1 ? DropAction::TooManyFiles : DropAction::Wallpaper;
    if (fileCount == 1 && isWallpaperPictureName(firstFile)) {
        const bool plainDropIsWallpaper = dragDropMode == 0;
        // Control inverts the mode: in mode 0 a plain drop sets the wallpaper and Control moves
        // the icon, in other modes it is the reverse.
        return plainDropIsWallpaper != controlDown ? DropAction::Wallpaper : DropAction::MoveIcons;
    }
    return DropAction::MoveIcons;
}

WallpaperFit fitWallpaper(int w, int h, int sw, int sh)
{
    WallpaperFit fit;
    if (w <= 0 || h <= 0) {
        fit.error = 151;
        return fit;
    }
    if (w < 320 || h < 240) {
        fit.error = 152;
        return fit;
    }
    fit.scaledWidth = w;
    fit.scaledHeight = h;
    if (w >= sw && h >= sh && (w == sw || h == sh)) {
        // Equal on one side: a centre crop on the other.
        fit.offsetX = (w - sw) / 2;
        fit.offsetY = (h - sh) / 2;
        return fit;
    }
    // The picture must cover the screen on both axes, the excess being cropped evenly. 3840x3240
    // on 1920x1080 is divided by min(2, 3) = 2, giving 1920x1620 and offsetY 270. 960x270 is
    // multiplied by max(2, 4) = 4, giving 3840x1080 and offsetX 960.
    const bool larger = w > sw && h > sh;
    const float scale = larger ? std::min(static_cast<float>(w) / sw, static_cast<float>(h) / sh)
                               : std::max(static_cast<float>(sw) / w, static_cast<float>(sh) / h);
    // The fraction is cut off first, so a factor of 8.9 passes and 9 is refused, for shrinking as
    // well as enlarging.
    if (static_cast<int>(scale) > 8) {
        fit.error = 153;
        return fit;
    }
    // Truncation to int could leave a side one pixel short of the screen; max prevents that gap.
    fit.scaledWidth = larger ? std::max(sw, static_cast<int>(w / scale)) : std::max(sw, static_cast<int>(w * scale));
    fit.scaledHeight = larger ? std::max(sh, static_cast<int>(h / scale)) : std::max(sh, static_cast<int>(h * scale));
    fit.offsetX = (fit.scaledWidth - sw) / 2;
    fit.offsetY = (fit.scaledHeight - sh) / 2;
    return fit;
}
