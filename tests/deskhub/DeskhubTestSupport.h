#pragma once
// What the desktop program's tests share: GDI+ for the test, the built skin's pictures, a folder with a space
// holding copies of the programs under the names the program starts, and the records of stand-ins and boxes.
#include <windows.h>

#include <memory>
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

// Copies the built skin (bin\Image) into imageFolder (ending in a backslash); false when a copy fails.
bool copySkin(const std::wstring& imageFolder);
// A picture of the built skin (bin\Image); null when it cannot be read.
std::unique_ptr<Gdiplus::Bitmap> loadBuiltPicture(const wchar_t* name);
// Width and height of a picture of the built skin; 0 x 0 when it cannot be read.
SIZE builtPictureSize(const wchar_t* name);
// One pixel of a picture of the built skin (ARGB); 0 when it cannot be read.
Gdiplus::ARGB builtPicturePixel(const wchar_t* name, int x, int y);

// Copies the recording stand-in into folder under each name; false when one copy fails.
bool placeRecorders(const std::wstring& folder, const std::vector<std::wstring>& names);
// The lines of a text file (a stand-in's record: "<file name>|<arguments>"); none when it is missing.
std::vector<std::string> readLines(const std::wstring& path);

// The message boxes recorded through QZSHARE_UI in file, each as "<kind> <text id> <caption id>", e.g.
// "ErrMsg 104 105".
std::vector<std::string> recordedBoxes(const std::wstring& path);

// Folders directly in folder (crash reports are one folder each).
int subfolderCount(const std::wstring& folder);

}  // namespace dhtest
