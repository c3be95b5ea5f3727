#pragma once
// The decisions of the workstation strip that need no window: which workstation a request or a step names,
// what a drop on a tile means, and how a picture is fitted to the screen as a workstation's wallpaper.
#include <windows.h>

#include <string>

// The workstation a switch request names, or -1 when it is dropped: an absolute index from another process is
// checked against the tiles. LOWORD 0: absolute lParam; 1: relative (lParam nonzero next, 0 previous, wrapping);
// other: workstation 0.
int switchRequestTarget(WPARAM wParam, LPARAM lParam, int current, int count);
// wParam 0: the next workstation; other: the previous one (wrapping).
int stepTarget(WPARAM wParam, int current, int count);

enum class DropAction { Nothing, MoveIcons, Wallpaper, TooManyFiles };
// Desktop files move as icons unless a single picture is dropped in the mode that makes it a wallpaper;
// files from elsewhere: one is a wallpaper, several are refused.
DropAction dropAction(bool fromDesktopFolder, int fileCount, const std::wstring& firstFile, int dragDropMode,
                      bool controlDown);
bool isWallpaperPictureName(const std::wstring& file);

// How a w x h picture becomes an sw x sh wallpaper: it is drawn at scaledWidth x scaledHeight with its top-left
// corner at (-offsetX, -offsetY). error is 0, or the message number that refuses it.
struct WallpaperFit
{
    int error = 0;
    int scaledWidth = 0;
    int scaledHeight = 0;
    int offsetX = 0;
    int offsetY = 0;
};
WallpaperFit fitWallpaper(int width, int height, int screenWidth, int screenHeight);
