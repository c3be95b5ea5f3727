// The operation tips: which tip shows, what the check box and the close button write to section OPERTIP, and
// what the back buffer holds.
#include <gtest/gtest.h>

#include <functional>

#include "DeskhubTestSupport.h"
#include "deskhub/ExitErrorCode.h"
#include "deskhub/SystemMetrics.h"
#include "deskhub/ImageItem.h"
#include "deskhub/OperTipWnd.h"
#include "share/CCfgFile.h"
#include "share/CErrLog.h"
#include "share/Utf8StringRet.h"
#include "tests/support/StandInShell.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Each test gets its own configuration and a fresh copy of the skin, then drives the single tips
// window with sent mouse messages and reads the results from the window, its back buffer and the
// configuration. Members are destroyed in reverse order, so the desktop lock, declared first, is
// held until everything else is gone.
class OperTips : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tips sit at the corner of the desktop's list view: no other test's stand-in shell may come or go.
        ASSERT_TRUE(desktop.acquire(qztest::StandInShell::kDesktopWaitMs));
        ASSERT_EQ(CCfgFile::CheckConfigFile(), 1);
        // The trailing backslash is needed because picture names are appended to this path
        // directly.
        images = env.makeFolder(L"Image") + L"\\";
        ASSERT_TRUE(dhtest::copySkin(images));
    }
    // The window goes before the members do, so its pictures are released while the GDI+ session
    // is still open.
    void TearDown() override { COperTipWnd::DeleteInstance(); }

    // The skin is loaded before the window is created, since creation already shows the first
    // enabled tip and needs its pictures. The object is the shared instance, so the reference
    // holds until DeleteInstance. EXPECT is used because ASSERT cannot return from a function that
    // has a result.
    COperTipWnd& createTips()
    {
        COperTipWnd* tips = COperTipWnd::Instance();
        EXPECT_NE(tips, nullptr);
        EXPECT_TRUE(tips->LoadSkin(images));
        EXPECT_TRUE(tips->CreateTipWindow());
        return *tips;
    }
    static bool visible(COperTipWnd& tips) { return IsWindowVisible(tips.GetHwnd()) != FALSE; }
    // Reads the configuration itself, so tests see what was really written and not what the window
    // remembers.
    static int key(int n) { return CCfgFile::GetIntValue(L"OPERTIP", COperTipWnd::KeyOfTip(n)); }
    static LPARAM centre(const RECT& r) { return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    // Press and release are both sent, so the button's action is complete when this returns. The
    // point is the button's centre in the window's client coordinates.
    static void click(COperTipWnd& tips, CImitateBtn& button)
    {
        SendMessageW(tips.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, centre(button.GetRect()));
        SendMessageW(tips.GetHwnd(), WM_LBUTTONUP, 0, centre(button.GetRect()));
    }

    qztest::DesktopLock desktop{qztest::StandInShell::kDefaultDesktopLockName};
    dhtest::GdiplusSession gdiplus;
    qztest::TestEnvironment env;
    std::wstring images;
};

TEST_F(OperTips, FirstTipShowsAtCreationAtTheDesktopsBottomRight)
{
    COperTipWnd& tips = createTips();
    EXPECT_EQ(tips.EnabledMask(), COperTipWnd::AllTipsMask);
    EXPECT_TRUE(tips.TipsOn());
    ASSERT_TRUE(visible(tips));
    EXPECT_EQ(tips.CurrentTip(), 1);
    RECT window;
    GetWindowRect(tips.GetHwnd(), &window);
    const RECT expected = tips.Placement(1);
    EXPECT_EQ(window.left, expected.left);
    EXPECT_EQ(window.top, expected.top);
    const SIZE title = dhtest::builtPictureSize(L"OperTipWinTitle.png");
    const SIZE tip = dhtest::builtPictureSize(L"OperTipWinDskSetting.png");
    // The window is taller than its pictures by the caption band, so every picture row lies capH
    // lower in the buffer than in its file.
    const int capH = getCaptionHeight(true);
    ASSERT_GT(title.cx, 0);
    EXPECT_EQ(window.right - window.left, title.cx);
    EXPECT_EQ(window.bottom - window.top, capH + title.cy + tip.cy + dhtest::builtPictureSize(L"OperTipWinBottom.png").cy);

    // The buffer: title band under the caption band, then the tip, then the bottom band, with both buttons. The
    // card is opaque, so its pixels come through unchanged.
    Gdiplus::Bitmap* buffer = tips.GetBackBuffer();
    ASSERT_NE(buffer, nullptr);
    // The value is 32-bit ARGB with alpha in the top byte, so shifting it right by 24 below leaves
    // the alpha alone.
    auto at = [&](int x, int y) {
        Gdiplus::Color color;
        buffer->GetPixel(x, y, &color);
        return color.GetValue();
    };
    EXPECT_EQ(at(0, capH / 2) >> 24, 0u) << "the caption band stays clear";
    EXPECT_EQ(at(title.cx / 2, capH + title.cy / 2), dhtest::builtPicturePixel(L"OperTipWinTitle.png", title.cx / 2, title.cy / 2));
    // The tip starts right under the title, so buffer row capH + title.cy + 10 is row 10 of the
    // tip's picture.
    EXPECT_EQ(at(title.cx - 10, capH + title.cy + 10), dhtest::builtPicturePixel(L"OperTipWinDskSetting.png", title.cx - 10, 10));
    const RECT close = tips.CloseButton().GetRect();
    EXPECT_EQ(close.right, title.cx - 8);
    EXPECT_EQ(close.top, capH + 5);
    // A point just up and left of the button's middle, where the glyph is drawn. For the title
    // picture the row is reduced by capH, because that picture has no caption band.
    const int glyphX = (close.right - close.left) / 2 - 1;
    const int glyphY = (close.bottom - close.top) / 2 - 1;
    EXPECT_NE(at(close.left + glyphX, close.top + glyphY),
              dhtest::builtPicturePixel(L"OperTipWinTitle.png", close.left + glyphX, close.top - capH + glyphY))
        << "the close button's glyph is drawn over the title";
}

TEST_F(OperTips, TickThenCloseTurnsThatTipOff)
{
    COperTipWnd& tips = createTips();
    click(tips, tips.DontShowButton());
    // The tick only marks the tip; the key is written when the window hides or moves on to another
    // tip.
    EXPECT_EQ(tips.DontShowButton().GetFace(), COperTipWnd::FaceTicked);
    click(tips, tips.CloseButton());
    EXPECT_FALSE(visible(tips));
    EXPECT_EQ(key(1), 0);
    // Tip n has bit n - 1 in the mask, so turning tip 1 off clears the value 1.
    EXPECT_EQ(tips.EnabledMask(), COperTipWnd::AllTipsMask & ~1);
    EXPECT_EQ(tips.DontShowButton().GetFace(), COperTipWnd::FaceNotTicked) << "reset when the window hides";

    tips.ShowTip(1, true);
    EXPECT_FALSE(visible(tips)) << "a tip turned off hides instead";
    tips.ShowTip(2, true);
    EXPECT_TRUE(visible(tips));
    EXPECT_EQ(key(2), 1);
}

TEST_F(OperTips, TickThenAnotherTipTurnsTheOldOneOff)
{
    COperTipWnd& tips = createTips();
    tips.ShowTip(3, true);
    // The tick belongs to the tip on show when it was made, so moving on to tip 6 must write the
    // key of tip 3 and leave that of tip 6.
    click(tips, tips.DontShowButton());
    tips.ShowTip(6, true);
    EXPECT_EQ(key(3), 0);
    EXPECT_EQ(key(6), 1);
    EXPECT_EQ(tips.CurrentTip(), 6);
    EXPECT_TRUE(visible(tips));
    // The tips' pictures may differ in height, so the window has to be sized again when the tip
    // changes.
    RECT window;
    GetWindowRect(tips.GetHwnd(), &window);
    EXPECT_EQ(window.bottom - window.top, getCaptionHeight(true) + dhtest::builtPictureSize(L"OperTipWinTitle.png").cy +
                                              dhtest::builtPictureSize(L"OperTipWinChangeWallpaper.png").cy +
                                              dhtest::builtPictureSize(L"OperTipWinBottom.png").cy)
        << "sized for tip 6";
}

TEST_F(OperTips, SameTipVisibleDoesNothingHiddenShowsAgain)
{
    COperTipWnd& tips = createTips();
    click(tips, tips.DontShowButton());
    tips.ShowTip(1, true);  // visible already: the tick stays, nothing is written
    EXPECT_EQ(tips.DontShowButton().GetFace(), COperTipWnd::FaceTicked);
    EXPECT_EQ(key(1), 1);
    // Without this the next call would hide the window with the tick still set, which turns tip 1
    // off, and the last ShowTip could not bring it back.
    click(tips, tips.DontShowButton());  // untick
    tips.ShowTip(1, false);
    EXPECT_FALSE(visible(tips));
    EXPECT_EQ(key(1), 1);
    tips.ShowTip(1, true);
    EXPECT_TRUE(visible(tips));
}

TEST_F(OperTips, TipNumbersFromOutsideTheRangeAreIgnored)
{
    COperTipWnd& tips = createTips();
    // After each of these numbers the first tip must still be current and visible: an ignored
    // number neither hides the window nor changes the tip.
    for (int n : {0, 8, -1, 0x10000}) {
        tips.ShowTip(n, true);
        EXPECT_EQ(tips.CurrentTip(), 1) << n;
        EXPECT_TRUE(visible(tips)) << n;
    }
}

TEST_F(OperTips, SwitchedOffKeepsEachTipsKeyAndDefaultsRestoreAll)
{
    // This is the key of tip 2. It is written before the window is created, so the tips start with
    // that one off.
    CCfgFile::WriteValue(L"OPERTIP", L"DskSearch", 0);
    COperTipWnd& tips = createTips();
    // The overall switch has a key of its own, so turning it off hides every tip yet leaves the
    // key of tip 4 at 1.
    tips.SetTipsOn(false);
    EXPECT_EQ(CCfgFile::GetIntValue(L"OPERTIP", L"AllOperTipDisplay"), 0);
    tips.ShowTip(4, true);
    EXPECT_FALSE(visible(tips));
    EXPECT_EQ(key(4), 1);

    // Switching on again does not enable single tips: tip 2 stays off until RestoreDefaults sets
    // every key to 1.
    tips.SetTipsOn(true);
    tips.ShowTip(2, true);
    EXPECT_FALSE(visible(tips)) << "only tips still enabled show";
    tips.ShowTip(4, true);
    EXPECT_TRUE(visible(tips));

    tips.RestoreDefaults();
    EXPECT_EQ(tips.EnabledMask(), COperTipWnd::AllTipsMask);
    for (int n = 1; n <= COperTipWnd::TipCount; ++n)
        EXPECT_EQ(key(n), 1) << n;
    tips.ShowTip(2, true);
    EXPECT_TRUE(visible(tips));
}

TEST_F(OperTips, AllOffAtCreationStaysHidden)
{
    // Set before creation, which would otherwise show the first tip at once.
    CCfgFile::WriteValue(L"OPERTIP", L"AllOperTipDisplay", 0);
    COperTipWnd& tips = createTips();
    EXPECT_FALSE(tips.TipsOn());
    EXPECT_FALSE(visible(tips));
}

TEST_F(OperTips, AMissingOrUnreadablePictureStopsWithCode111AndIsNamed)
{
    const std::wstring missing = images + L"OperTipWinRenameWst.png";
    const std::wstring broken = images + L"OperTipWinBottom.png";
    struct
    {
        // The damage is kept as a function so that it runs after the skin has been copied afresh
        // for its case.
        const char* name;
        std::function<void()> damage;
        std::wstring named;
    } cases[] = {
        {"missing", [&] { DeleteFileW(missing.c_str()); }, missing},
        {"not a picture", [&] { env.writeFile(L"Image\\OperTipWinBottom.png", "not a picture"); }, broken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the picture the previous case damaged, so each case has a single bad file and
        // the reported name is certain.
        ASSERT_TRUE(dhtest::copySkin(images));
        c.damage();
        // The exit code and the remembered picture are shared by the whole process; clearing them
        // keeps a value from an earlier case or test from passing the checks.
        setExitErrorCode(0);
        forgetUnreadablePicture();
        COperTipWnd* tips = COperTipWnd::Instance();
        ASSERT_NE(tips, nullptr);
        EXPECT_FALSE(tips->LoadSkin(images));
        EXPECT_EQ(getExitErrorCode(), 111u);
        EXPECT_EQ(unreadablePicture(), c.named);
        const std::string log = qztest::readFile(CErrLog::GetLogFileName()).value_or("");
        // The log is searched as UTF-8 bytes, so the wide path is converted first. The two cases
        // name different files, so a line left by the first cannot satisfy the second.
        EXPECT_NE(log.find(convertWstringToUtf8(c.named)), std::string::npos) << "the log names the picture";
        // The next case needs a new instance that loads its skin from the start.
        COperTipWnd::DeleteInstance();
    }
    setExitErrorCode(0);
    forgetUnreadablePicture();
}

}  // namespace
