#include "DeskhubTestSupport.h"

#include <sstream>

#include "tests/support/TestEnvironment.h"

namespace dhtest {

GdiplusSession::GdiplusSession()
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
}

GdiplusSession::~GdiplusSession() { Gdiplus::GdiplusShutdown(token_); }

namespace {

bool pngEncoder(CLSID& clsid)
{
    UINT count = 0;
    UINT bytes = 0;
    Gdiplus::GetImageEncodersSize(&count, &bytes);
    if (!bytes)
        return false;
    std::vector<BYTE> buffer(bytes);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, bytes, encoders);
    for (UINT i = 0; i < count; ++i)
        if (wcscmp(encoders[i].MimeType, L"image/png") == 0) {
            clsid = encoders[i].Clsid;
            return true;
        }
    return false;
}

}  // namespace

bool writePng(const std::wstring& path, int width, int height, Gdiplus::ARGB color)
{
    CLSID clsid;
    if (!pngEncoder(clsid))
        return false;
    Gdiplus::Bitmap bitmap(width, height, PixelFormat32bppARGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, Gdiplus::Color(color));
    return bitmap.Save(path.c_str(), &clsid, nullptr) == Gdiplus::Ok;
}

void writeTipSkin(const std::wstring& imageFolder)
{
    qztest::makeDirs(imageFolder);
    const wchar_t* const tips[7] = {L"OperTipWinDskSetting.png",      L"OperTipWinDskSearch.png",
                                    L"OperTipWinDragSwitchWst.png",   L"OperTipWinTranferIcon.png",
                                    L"OperTipWinTranferWindow.png",   L"OperTipWinChangeWallpaper.png",
                                    L"OperTipWinRenameWst.png"};
    writePng(imageFolder + L"OperTipWinTitle.png", 240, 30, 0xFF202020);
    for (int n = 1; n <= 7; ++n)
        writePng(imageFolder + tips[n - 1], 240, 60 + 4 * n, 0xFF000000 | (n * 0x101010));
    writePng(imageFolder + L"OperTipWinBottom.png", 240, 20, 0xFF404040);
    writePng(imageFolder + L"OperTipWinBtnCloseNormal.png", 16, 16, 0xFF00FF00);
    writePng(imageFolder + L"OperTipWinBtnCloseHover.png", 16, 16, 0xFF00C000);
    writePng(imageFolder + L"OperTipWinBtnCloseDown.png", 16, 16, 0xFF008000);
    writePng(imageFolder + L"OperTipWinBtnCheck.png", 14, 14, 0xFFFF0000);
    writePng(imageFolder + L"OperTipWinBtnUnCheck.png", 14, 14, 0x800000FF);
}

bool copySkin(const std::wstring& imageFolder)
{
    qztest::makeDirs(imageFolder);
    const std::wstring skin = qztest::binDir() + L"\\Image\\";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((skin + L"*.png").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool copied = true;
    do {
        copied = CopyFileW((skin + found.cFileName).c_str(), (imageFolder + found.cFileName).c_str(), FALSE) && copied;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return copied;
}

bool placeRecorders(const std::wstring& folder, const std::vector<std::wstring>& names)
{
    const std::wstring recorder = qztest::binPath(L"deskhub_standin_recorder.exe");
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


int subfolderCount(const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && wcscmp(data.cFileName, L".") != 0 &&
            wcscmp(data.cFileName, L"..") != 0)
            ++count;
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return count;
}

}  // namespace dhtest
