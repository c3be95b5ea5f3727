// The strip's decisions that need no window: request decoding, steps, drops and the fitting of a wallpaper.
#include <gtest/gtest.h>

#include "deskhub/NameWstDlg.h"
#include "deskhub/WorkstationRules.h"
#include "deskhub/WstTileComposer.h"

namespace {

// For stepTarget a first argument of 0 goes forward and 1 goes back, wrapping at both ends. In a
// switch request the low word of the first argument chooses between a tile index (0) and a step
// (1). The second argument of a step is the other way round: 1 goes from tile 6 to 0, and 0 goes
// from tile 0 to 6.
TEST(WorkstationRules, StepsWrapBothWays)
{
    EXPECT_EQ(stepTarget(0, 2, 3), 0);
    EXPECT_EQ(stepTarget(1, 0, 3), 2);
    EXPECT_EQ(stepTarget(0, 0, 1), 0);
    EXPECT_EQ(switchRequestTarget(0, 7, 0, 7), -1) << "one past the last tile";
    EXPECT_EQ(switchRequestTarget(1, 1, 6, 7), 0);
    EXPECT_EQ(switchRequestTarget(MAKEWPARAM(1, 1), 0, 0, 7), 6) << "the carry flag does not change the target";
}

// A single picture from the desktop becomes the wallpaper in mode 0 without Ctrl or in mode 1 with
// it; the other two combinations move the icon. One file from elsewhere becomes the wallpaper, and
// there a .gif is accepted that a desktop drop treats as an ordinary icon. The extension counts
// only after the last backslash, so the dot in "d.png\readme" is not one.
TEST(WorkstationRules, DropsMoveIconsOrChangeTheWallpaper)
{
    struct
    {
        const char* name;
        bool desktop;
        int files;
        const wchar_t* first;
        int mode;
        bool control;
        DropAction expected;
    } cases[] = {
        {"upper-case PNG from the desktop, mode 0", true, 1, L"C:\\d\\A.PNG", 0, false, DropAction::Wallpaper},
        {"the same with Ctrl", true, 1, L"C:\\d\\A.PNG", 0, true, DropAction::MoveIcons},
        {"mode 1 plain", true, 1, L"C:\\d\\a.jpeg", 1, false, DropAction::MoveIcons},
        {"mode 1 with Ctrl", true, 1, L"C:\\d\\a.jpeg", 1, true, DropAction::Wallpaper},
        {"a desktop file that is no picture", true, 1, L"C:\\d\\a.gif", 0, false, DropAction::MoveIcons},
        {"a name without extension", true, 1, L"C:\\d.png\\readme", 0, false, DropAction::MoveIcons},
        {"several desktop pictures", true, 2, L"C:\\d\\a.bmp", 0, false, DropAction::MoveIcons},
        {"one picture from elsewhere", false, 1, L"C:\\p\\a.gif", 0, true, DropAction::Wallpaper},
        {"several from elsewhere", false, 3, L"C:\\p\\a.png", 0, false, DropAction::TooManyFiles},
        {"nothing", false, 0, L"", 0, false, DropAction::Nothing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dropAction(c.desktop, c.files, c.first, c.mode, c.control), c.expected) << c.name;
}

// The divisor s is the smaller of the two picture-to-screen ratios, so the scaled picture covers
// the screen and the excess is cropped evenly. For 1920x1200 on 1280x1024 the ratios are 1.5 and
// 1.171875: the width becomes 1638 and the left offset (1638 - 1280) / 2 = 179. Enlarging by 8 is
// accepted and by 9 refused; a width of 320 is accepted and 319 refused.
TEST(WorkstationRules, WallpapersAreScaledAndCroppedToTheScreen)
{
    struct
    {
        int w, h, sw, sh;
        int error, scaledWidth, scaledHeight, offsetX, offsetY;
    } cases[] = {
        {1920, 1200, 1280, 1024, 0, 1638, 1024, 179, 0},  // s = 1.171875
        {320, 240, 2880, 1800, 153, 0, 0, 0, 0},          // s = 9
        {320, 240, 2560, 1920, 0, 2560, 1920, 0, 0},      // s = 8
        {319, 1000, 1024, 768, 152, 0, 0, 0, 0},
        {0, 0, 1024, 768, 151, 0, 0, 0, 0},
        {1024, 768, 1024, 768, 0, 1024, 768, 0, 0},
        {1024, 1000, 1024, 768, 0, 1024, 1000, 0, 116},  // a vertical centre crop
        {1025, 768, 1024, 768, 0, 1025, 768, 0, 0},      // an excess of one pixel gives offset 0
        {800, 600, 1024, 768, 0, 1024, 768, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " on " + std::to_string(c.sw) + "x" +
                     std::to_string(c.sh));
        const WallpaperFit fit = fitWallpaper(c.w, c.h, c.sw, c.sh);
        EXPECT_EQ(fit.error, c.error);
        // After an error only the code is compared; the zeros in those rows are fillers, not
        // expected results.
        if (c.error)
            continue;
        EXPECT_EQ(fit.scaledWidth, c.scaledWidth);
        EXPECT_EQ(fit.scaledHeight, c.scaledHeight);
        EXPECT_EQ(fit.offsetX, c.offsetX);
        EXPECT_EQ(fit.offsetY, c.offsetY);
    }
}

// The first name has eight characters and loses its last one. The dialog opens with its corner at
// the cursor when it fits; at (900, 700) it would end at 1100 by 800 on a 1024 by 768 screen, so
// it goes to the other side of the cursor: 900 - 200 = 700 and 700 - 100 = 600.
TEST(WorkstationRules, TilesShowSevenCharactersAndTheDialogStaysOnScreen)
{
    EXPECT_EQ(CWstTileComposer::ShownName(L"\u5DE5\u4F5C\u53F0\u7B2C\u4E00\u4E2A\u684C\u9762"),
              L"\u5DE5\u4F5C\u53F0\u7B2C\u4E00\u4E2A\u684C");
    EXPECT_EQ(CWstTileComposer::ShownName(L"ws"), L"ws");
    const SIZE dialog = {200, 100};
    const SIZE screen = {1024, 768};
    EXPECT_EQ(CNameWstDlg::PlaceAtCursor(POINT{10, 20}, dialog, screen).x, 10);
    const POINT corner = CNameWstDlg::PlaceAtCursor(POINT{900, 700}, dialog, screen);
    EXPECT_EQ(corner.x, 700);
    EXPECT_EQ(corner.y, 600);
}

}  // namespace
