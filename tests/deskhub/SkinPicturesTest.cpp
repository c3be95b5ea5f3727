// The built skin's pictures that layered windows are made of: a fully transparent pixel lets a click through to
// the desktop, so the strip, the button bar, the tip card, the search frame, the handle bar and the grips may be
// clear only in their rounded corners.
#include <gtest/gtest.h>

#include <string>

#include "DeskhubTestSupport.h"

namespace {

struct LayeredPicture
{
    std::wstring name;
    int corner;  // radius of the rounded corners that may be clear
};

bool inCorner(int x, int y, int width, int height, int corner)
{
    return (x < corner || x >= width - corner) && (y < corner || y >= height - corner);
}

TEST(SkinPictures, LayeredWindowsAreClearOnlyInTheirCorners)
{
    dhtest::GdiplusSession gdiplus;
    std::vector<LayeredPicture> pictures = {
        {L"ShrinkWstBkg_left.png", 6}, {L"ShrinkWstBkg_center.png", 0}, {L"ShrinkWstBkg_right.png", 6},
        {L"SearchMainWin.png", 6},     {L"OperTipWinTitle.png", 6},     {L"OperTipWinBottom.png", 6},
        {L"wgtBar-bg.png", 6},         {L"OperTipWinDskSetting.png", 0}, {L"OperTipWinRenameWst.png", 0}};
    for (const wchar_t* face : {L"nav", L"manager", L"addWidget", L"desktopSearch", L"option"})
        for (const wchar_t* state : {L"_normal.png", L"_hover.png", L"_down.png"})
            pictures.push_back({std::wstring(face) + state, 6});
    for (const wchar_t* state : {L"normal", L"hover", L"down"})
        pictures.push_back({std::wstring(L"widgetWindowResize_") + state + L".png", 2});

    for (const LayeredPicture& picture : pictures) {
        SCOPED_TRACE(std::string(picture.name.begin(), picture.name.end()));
        auto bitmap = dhtest::loadBuiltPicture(picture.name.c_str());
        ASSERT_TRUE(bitmap);
        const int width = static_cast<int>(bitmap->GetWidth());
        const int height = static_cast<int>(bitmap->GetHeight());
        int holes = 0;
        POINT first = {-1, -1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Gdiplus::Color colour;
                bitmap->GetPixel(x, y, &colour);
                if (colour.GetAlpha() == 0 && !inCorner(x, y, width, height, picture.corner) && holes++ == 0)
                    first = {x, y};
            }
        EXPECT_EQ(holes, 0) << "first clear pixel at (" << first.x << ", " << first.y << ")";
    }
}

}  // namespace
