// A workstation's item order and its wallpaper.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "TestBitmaps.h"
#include "shelltap/CDskWst.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Checks the icon order and the wallpaper loading of CDskWst, the latter with real bitmap files.
// Icon items go into stations by pointer, and namesOf reads the resulting order back as a list of
// names that can be compared whole. The wallpaper test points a station at a good, damaged or
// oversized bitmap with setWallpaperPath, then calls LoadWallpaper with a default to fall back on.
// The bitmaps differ in size, so the station's width tells which one was taken.
_DskIconItem item(const wchar_t* name, const wchar_t* typeName, unsigned long long time)
{
    _DskIconItem result;
    result.Set(0, name, typeName, time);
    return result;
}

std::vector<std::wstring> namesOf(const CDskWst& station)
{
    std::vector<std::wstring> names;
    for (const _DskIconItem* icon : station.icons())
        names.push_back(icon->name);
    return names;
}

TEST(CDskWst, InsertsAndSortsStablyByEachKey)
{
    // Equal type names and equal times keep the order the items came in.
    const _DskIconItem items[] = {item(L"b", L"Text", 5), item(L"B", L"Link", 0xFFFFFFFF00000000ull),
                                  item(L"a", L"Text", 5), item(L"c", L"Link", 1)};
    struct Case
    {
        int type;
        std::vector<std::wstring> inserted;  // in arrival order
        std::vector<std::wstring> sorted;    // from name order
    };
    // Read as signed, the high time would be -4294967296 and would come first instead of last. In
    // the type row a precedes b in both lists although b was inserted first, whereas the time row
    // has b before a after insertion.
    const Case cases[] = {
        {CDskWst::ByName, {L"B", L"a", L"b", L"c"}, {L"B", L"a", L"b", L"c"}},  // code-unit order: capitals first
        {CDskWst::ByTypeName, {L"B", L"c", L"a", L"b"}, {L"B", L"c", L"a", L"b"}},
        // Unsigned times, the high one last; b and a share a time and keep the order they had.
        {CDskWst::ByLastWrite, {L"c", L"b", L"a", L"B"}, {L"c", L"a", L"b", L"B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CDskWst inserted(c.type);
        CDskWst sorted(CDskWst::ByName);
        for (const _DskIconItem& i : items) {
            inserted.InsertIcon(&i);
            sorted.InsertIcon(&i);
        }
        // The station holds B, a, b, c at this point, so a and b, both with time 5, reach the sort
        // with a in front, the reverse of their arrival.
        sorted.Sort(c.type);
        EXPECT_EQ(namesOf(inserted), c.inserted);
        EXPECT_EQ(namesOf(sorted), c.sorted);
    }
    CDskWst station(CDskWst::ByName);
    station.InsertIcon(&items[0]);
    EXPECT_TRUE(station.HasIcon(&items[0]));
    station.RemoveIcon(&items[0]);
    EXPECT_FALSE(station.HasIcon(&items[0]));
    EXPECT_EQ(station.GetIcon(0), nullptr);
}


// A valid 32-bit bitmap whose pixels are never written: the file system keeps them as a hole.
std::wstring sparseBitmapFile(const std::wstring& path, LONG width, LONG height)
{
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    const ULONGLONG image = ULONGLONG(bmpRowBytes(width, 32)) * ULONGLONG(height);
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(handle, &file, sizeof file, &written, nullptr);
    WriteFile(handle, &info, sizeof info, &written, nullptr);
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(file.bfOffBits + image);
    // SetEndOfFile puts the end at the file pointer, so the seek has to come first; together they
    // set the length without writing a pixel.
    SetFilePointerEx(handle, end, nullptr, FILE_BEGIN);
    SetEndOfFile(handle);
    CloseHandle(handle);
    return path;
}

TEST(CDskWst, AnUnreadableWallpaperShowsTheDefaultOne)
{
    qztest::TestEnvironment env;
    const HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const std::wstring fallback = env.writeFile(L"default.bmp", solidBitmapFile(8, 6, 200));
    std::string truncated = solidBitmapFile(16, 16, 50);
    truncated.resize(truncated.size() / 2);
    // Three ways to fail: no bytes at all, a bitmap cut in half, and 54 bytes, the length of both
    // headers (14 + 40), that hold no valid header.
    const std::string broken[] = {"", truncated, std::string(54, 'B')};
    for (const std::string& bytes : broken) {
        CDskWst station(CDskWst::ByName);
        station.setWallpaperPath(env.writeFile(L"wallpaper1.bmp", bytes));
        EXPECT_EQ(station.LoadWallpaper(window, fallback), 0);
        ASSERT_NE(station.wallpaper(), nullptr);
        EXPECT_EQ(station.width(), 8);
        EXPECT_EQ(station.height(), 6);
        DIBSECTION section{};
        // GetObjectW returns the size of a DIBSECTION only for a DIB section, so this also makes
        // sure that bmBits is filled in before it is read below.
        ASSERT_EQ(GetObjectW(station.wallpaper(), sizeof section, &section), int(sizeof section));
        EXPECT_EQ(static_cast<const BYTE*>(section.dsBm.bmBits)[0], BYTE(200)) << "the default's pixels";
        EXPECT_EQ(qztest::readFile(station.wallpaperPath()), bytes) << "the user's file is left as it was";
    }
    // Far larger than any screen: the 32-bit shell does not try to hold it, and shows the default.
    const LONG bigWidth = 3 * GetSystemMetrics(SM_CXVIRTUALSCREEN);
    // On a single 1920 by 1080 screen this gives 5760 by 3240 pixels, or 74,649,600 bytes at four
    // bytes each.
    const LONG bigHeight = 3 * GetSystemMetrics(SM_CYVIRTUALSCREEN);
    CDskWst huge(CDskWst::ByName);
    huge.setWallpaperPath(sparseBitmapFile(env.path(L"wallpaper3.bmp"), bigWidth, bigHeight));
    EXPECT_EQ(huge.LoadWallpaper(window, fallback), 0);
    EXPECT_EQ(huge.width(), 8) << "the default in its place";
    CDskWst own(CDskWst::ByName);
    own.setWallpaperPath(env.writeFile(L"wallpaper2.bmp", solidBitmapFile(16, 4, 50)));
    EXPECT_EQ(own.LoadWallpaper(window, fallback), 0);
    EXPECT_EQ(own.width(), 16);
    // The wallpaper file is good and has just loaded, so the missing window alone accounts for the
    // 102.
    EXPECT_EQ(own.LoadWallpaper(nullptr, fallback), 102) << "no list view";
    DestroyWindow(window);
}

}  // namespace
