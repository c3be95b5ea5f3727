#pragma once
// What the desktop program's tests share: GDI+ for the test, skin pictures, a folder with a space holding copies
// of the programs under the names the program starts, and the record the stand-ins write.
#include <windows.h>

#include <string>
#include <vector>

#include "deskhub/GdiplusFwd.h"

namespace dhtest {

class GdiplusSession
{
public:
    GdiplusSession();
    ~GdiplusSession();

private:
    ULONG_PTR token_ = 0;
};

// A PNG of one colour (ARGB).
bool writePng(const std::wstring& path, int width, int height, Gdiplus::ARGB color);
// The operation tips' pictures in imageFolder (ending in a backslash): title 240 x 30, tip n 240 x (60 + 4n),
// bottom 240 x 20, close button 16 x 16, check faces 14 x 14 (ticked opaque red, unticked half-transparent blue).
void writeTipSkin(const std::wstring& imageFolder);

// Copies the built skin (bin\Image) into imageFolder (ending in a backslash); false when a copy fails.
bool copySkin(const std::wstring& imageFolder);

// Copies the recording stand-in into folder under each name; false when one copy fails.
bool placeRecorders(const std::wstring& folder, const std::vector<std::wstring>& names);
// The lines of a text file (a stand-in's record: "<file name>|<arguments>"); none when it is missing.
std::vector<std::string> readLines(const std::wstring& path);

// Folders directly in folder (crash reports are one folder each).
int subfolderCount(const std::wstring& folder);

}  // namespace dhtest
