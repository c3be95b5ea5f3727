/*
 * Gives the desktop tests their fixtures and reads back what a run left on disk. The picture
 * helpers share one loader and need a live GdiplusSession in the caller, while the recorded boxes
 * are picked out of the lines readLines returns. Failures come back as false, null, zero or an
 * empty list, so the calling test has to check them.
 */
#include "DeskhubTestSupport.h"

#include <memory>
#include <regex>
#include <sstream>

#include "tests/support/TestEnvironment.h"

namespace dhtest {

GdiplusSession::GdiplusSession()
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
}

// Bitmaps must be destroyed before this runs, so declare the session ahead of anything that holds
// one.
GdiplusSession::~GdiplusSession() { Gdiplus::GdiplusShutdown(token_); }

bool copySkin(const std::wstring& imageFolder)
{
    qztest::makeDirs(imageFolder);
    const std::wstring built = qztest::binPath(L"Image") + L"\\";
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((built + L"*.png").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool copied = true;
    do {
        // The copy stands left of && so that one failure doesn't stop the later files from being
        // copied; existing files are overwritten.
        copied = CopyFileW((built + data.cFileName).c_str(), (imageFolder + data.cFileName).c_str(), FALSE) && copied;
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return copied;
}

std::unique_ptr<Gdiplus::Bitmap> loadBuiltPicture(const wchar_t* name)
{
    std::unique_ptr<Gdiplus::Bitmap> picture(
        Gdiplus::Bitmap::FromFile((qztest::binPath(L"Image") + L"\\" + name).c_str()));
    // FromFile can return an object even when loading failed, so its status decides.
    if (picture && picture->GetLastStatus() != Gdiplus::Ok)
        picture.reset();
    return picture;
}

SIZE builtPictureSize(const wchar_t* name)
{
    auto picture = loadBuiltPicture(name);
    return picture ? SIZE{static_cast<LONG>(picture->GetWidth()), static_cast<LONG>(picture->GetHeight())} : SIZE{0, 0};
}

Gdiplus::ARGB builtPicturePixel(const wchar_t* name, int x, int y)
{
    auto picture = loadBuiltPicture(name);
    Gdiplus::Color color;
    if (!picture || picture->GetPixel(x, y, &color) != Gdiplus::Ok)
        return 0;
    // A fully transparent black pixel also gives 0, the same as a failed read.
    return color.GetValue();
}

bool placeRecorders(const std::wstring& folder, const std::vector<std::wstring>& names)
{
    const std::wstring recorder = qztest::binPath(L"deskhub_standin_recorder.exe");
    // Stops at the first failure and leaves the earlier copies in place.
    for (const std::wstring& name : names)
        if (!CopyFileW(recorder.c_str(), (folder + L"\\" + name).c_str(), FALSE))
            return false;
    return true;
}

std::vector<std::string> readLines(const std::wstring& path)
{
    std::vector<std::string> lines;
    const auto text = qztest::readFile(path);
    if (!text)
        return lines;
    std::istringstream stream(*text);
    std::string line;
    while (std::getline(stream, line))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// "ErrMsg 104 105 text" yields "ErrMsg 104 105"; a continuation line such as "try again" doesn't
// match and is skipped.
std::vector<std::string> recordedBoxes(const std::wstring& path)
{
    // A box's text may run over several lines: its record starts with the kind of box and two numbers.
    static const std::regex start("^([A-Za-z]+ -?[0-9]+ -?[0-9]+)( |\r|$)");
    std::vector<std::string> boxes;
    std::smatch found;
    for (const std::string& line : readLines(path))
        if (std::regex_search(line, found, start))
            boxes.push_back(found[1]);
    return boxes;
}

int subfolderCount(const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &data);
    // A missing folder counts as 0, just like one without subfolders.
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    do {
        // The search also returns the entries "." and "..", which would add two to the count.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && wcscmp(data.cFileName, L".") != 0 &&
            wcscmp(data.cFileName, L"..") != 0)
            ++count;
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return count;
}

}  // namespace dhtest
