// The window framework on its back buffer: layered window size and rebuilds, pixel clearing, opaque check-button
// faces, tool tips, and an exception inside a window procedure.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <stdexcept>

#include "DeskhubTestSupport.h"
#include "crashrpt/CrashRpt.h"
#include "deskhub/ExitErrorCode.h"
#include "deskhub/ImageItem.h"
#include "deskhub/ImitateCheckBtn.h"
#include "deskhub/LayeredWnd.h"
#include "deskhub/ToolTip.h"
#include "share/CErrLog.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

namespace {

// The class name is set in the constructor because it has to be in place before Create. CreateHere
// passes a rectangle with only a left and top; the size comes from the background picture.
class TestLayeredWnd : public CLayeredWnd
{
public:
    TestLayeredWnd() { windowClass.lpszClassName = L"TLX Test Layered Window"; }
    bool CreateHere() { return Create(nullptr, L"", WS_EX_TOOLWINDOW, WS_POPUP, RECT{50, 60, 0, 0}, 0, 0); }
};

class Framework : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The trailing backslash is part of the stored folder, since the tests append bare file
        // names to it.
        images = env.makeFolder(L"Image") + L"\\";
        ASSERT_TRUE(dhtest::copySkin(images));
        background = dhtest::builtPictureSize(Background);
        ASSERT_GT(background.cx, 0);
    }

    // A layered window's background with an opaque well (its edit box's) around WellPoint.
    static constexpr const wchar_t* Background = L"SearchMainWin.png";
    static constexpr POINT WellPoint = {100, 75};
    std::wstring backgroundPath() const { return images + Background; }

    // Declared first, so GDI+ is started before the other members exist and shut down after they
    // are gone. Bitmaps and windows local to a test body are destroyed earlier still.
    dhtest::GdiplusSession gdiplus;
    qztest::TestEnvironment env;
    std::wstring images;
    SIZE background = {};
};

// The value is packed with alpha in the top byte, so shifting it right by 24 gives the opacity: 0
// is fully transparent, 0xFF fully opaque.
Gdiplus::ARGB pixel(Gdiplus::Bitmap* bitmap, int x, int y)
{
    Gdiplus::Color color;
    bitmap->GetPixel(x, y, &color);
    return color.GetValue();
}

TEST_F(Framework, LayeredWindowIsFivePixelsTallerThanItsBackground)
{
    TestLayeredWnd window;
    // The window takes its size from the background, so creation must fail until a picture is set.
    // The same object can be created afterwards.
    EXPECT_FALSE(window.CreateHere()) << "no background yet";
    window.SetBackground(backgroundPath().c_str());
    window.SetBackground(nullptr);
    ASSERT_NE(window.GetBackground(), nullptr) << "no path keeps the picture";
    ASSERT_TRUE(window.CreateHere());
    RECT rect;
    GetWindowRect(window.GetHwnd(), &rect);
    EXPECT_EQ(rect.right - rect.left, background.cx);
    EXPECT_EQ(rect.bottom - rect.top, background.cy + 5);

    Gdiplus::Bitmap* buffer = window.GetBackBuffer();
    ASSERT_NE(buffer, nullptr) << "shown: the buffer is built";
    EXPECT_EQ(buffer->GetWidth(), static_cast<UINT>(background.cx));
    EXPECT_EQ(buffer->GetHeight(), static_cast<UINT>(background.cy + 5));
    EXPECT_EQ(pixel(buffer, WellPoint.x, WellPoint.y), dhtest::builtPicturePixel(Background, WellPoint.x, WellPoint.y));
    // Row cy + 2 lies in the five extra rows that the picture does not cover, so its alpha must
    // still be 0.
    EXPECT_EQ(pixel(buffer, 10, background.cy + 2) >> 24, 0u) << "below the picture stays transparent";
    window.Destroy();
}

// The buffer depends on the window's size and not on its position. A move must keep the same
// bitmap object, while a resize of a shown window must give one of the new size, here 200 by 70,
// whatever the background measures.
TEST_F(Framework, MoveKeepsTheBufferResizeRebuildsItHiddenIsNotPushed)
{
    TestLayeredWnd window;
    window.SetBackground(backgroundPath().c_str());
    ASSERT_TRUE(window.CreateHere());
    HWND hwnd = window.GetHwnd();
    Gdiplus::Bitmap* first = window.GetBackBuffer();
    EXPECT_TRUE(window.PushBuffer());

    SetWindowPos(hwnd, nullptr, 80, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(window.GetBackBuffer(), first);

    SetWindowPos(hwnd, nullptr, 0, 0, 200, 70, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_NE(window.GetBackBuffer(), nullptr);
    EXPECT_EQ(window.GetBackBuffer()->GetWidth(), 200u);
    EXPECT_EQ(window.GetBackBuffer()->GetHeight(), 70u);

    ShowWindow(hwnd, SW_HIDE);
    // A hidden window has nothing to show, so the push reports false, but its buffer stays
    // allocated.
    EXPECT_FALSE(window.PushBuffer());
    Gdiplus::Bitmap* hiddenBuffer = window.GetBackBuffer();
    SetWindowPos(hwnd, nullptr, 0, 0, 210, 70, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The pointer is compared and not the width: the resize to 210 must not have touched the
    // bitmap left from when the window was visible.
    EXPECT_EQ(window.GetBackBuffer(), hiddenBuffer) << "a hidden window is not rebuilt";
    window.Destroy();
    EXPECT_EQ(window.GetBackBuffer(), nullptr) << "destroying releases the buffers";
}

TEST_F(Framework, ClearRectIncludesLeftTopExcludesRightBottom)
{
    TestLayeredWnd window;
    window.SetBackground(backgroundPath().c_str());
    ASSERT_TRUE(window.CreateHere());
    Gdiplus::Bitmap* buffer = window.GetBackBuffer();
    ASSERT_NE(buffer, nullptr);
    const int x = WellPoint.x;
    const int y = WellPoint.y;
    const Gdiplus::ARGB well = dhtest::builtPicturePixel(Background, x, y);
    // The well has to be opaque to begin with; otherwise a cleared pixel could not be told from an
    // untouched one.
    ASSERT_EQ(well >> 24, 0xFFu);
    // With the well at (100, 75) this clears columns 100 to 109 and rows 75 to 79. The checks take
    // the first and last cleared pixels, then one neighbour each to the right, below and to the
    // left, which must keep their colour.
    window.ClearRect(RECT{x, y, x + 10, y + 5});
    EXPECT_EQ(pixel(buffer, x, y), 0u);
    EXPECT_EQ(pixel(buffer, x + 9, y + 4), 0u);
    EXPECT_EQ(pixel(buffer, x + 10, y + 2), well);
    EXPECT_EQ(pixel(buffer, x + 5, y + 5), well);
    EXPECT_EQ(pixel(buffer, x - 1, y), well);
    window.ClearRect(RECT{background.cx - 10, background.cy - 10, 4000, 4000});  // past the edges: clipped
    // The last pixel of the picture is cleared although the rectangle runs far beyond the bitmap,
    // so clipping shortens the rectangle and does not reject it.
    EXPECT_EQ(pixel(buffer, background.cx - 1, background.cy - 1), 0u);
    window.Destroy();
}

TEST_F(Framework, ImageItemsLoadDrawAndFail)
{
    _imageItem item;
    // The exit code is shared state. Setting it to 0 first proves that the 111 comes from this
    // load, and setting it back afterwards keeps the expected failure from leaking into later
    // tests.
    setExitErrorCode(0);
    EXPECT_FALSE(loadImageItem((images + L"missing.png").c_str(), item));
    EXPECT_EQ(getExitErrorCode(), 111u);
    setExitErrorCode(0);

    // The tip's check face: opaque all over, words and all.
    const wchar_t* const face = L"OperTipWinBtnUnCheck.png";
    const SIZE size = dhtest::builtPictureSize(face);
    ASSERT_TRUE(loadImageItem((images + face).c_str(), item));
    Gdiplus::Bitmap canvas(300, 100, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&canvas);
    drawImageItem(graphics, item, 30, 40);
    // Drawing stores the position in the item, and the rectangle is worked out from that and the
    // picture's size. It is therefore meaningful only after a draw.
    const RECT rect = getImageItemRect(item);
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.right, 30 + size.cx);
    EXPECT_EQ(rect.bottom, 40 + size.cy);
    EXPECT_EQ(pixel(&canvas, 30, 40), dhtest::builtPicturePixel(face, 0, 0));
    EXPECT_EQ(pixel(&canvas, 29, 40) >> 24, 0u);

    graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
    // The part is given in canvas coordinates, not in those of the picture. The item still sits at
    // (30, 40), so canvas pixel (55, 47) shows picture pixel (25, 7).
    drawImageItemPart(graphics, item, 50, 45, 10, 5);
    EXPECT_EQ(pixel(&canvas, 55, 47), dhtest::builtPicturePixel(face, 25, 7));
    // Column 45 belongs to the item, which starts at 30, but lies left of the part, which starts
    // at 50.
    EXPECT_EQ(pixel(&canvas, 45, 47) >> 24, 0u) << "only the asked part is redrawn";
}

TEST_F(Framework, CheckButtonStatesAreOpaqueCopiesOfTheFace)
{
    // Face 0 is translucent glass (the strip's tile), face 1 the tip's opaque check face.
    const wchar_t* const translucent = L"ShrinkWstBkg_center.png";
    const wchar_t* const opaque = L"OperTipWinBtnUnCheck.png";
    // The translucent face must really be translucent, or the opacity checks below would pass
    // without the button doing anything.
    ASSERT_LT(dhtest::builtPicturePixel(translucent, 2, 3) >> 24, 0xFFu);
    CImitateCheckBtn button;
    // SetFace reports false for an index with no loaded picture, both before any load and for
    // index 2 after faces 0 and 1 are loaded.
    EXPECT_FALSE(button.SetFace(1)) << "no faces yet";
    ASSERT_TRUE(button.LoadFace((images + translucent).c_str(), 0));
    ASSERT_TRUE(button.LoadFace((images + opaque).c_str(), 1));
    EXPECT_FALSE(button.SetFace(2));

    Gdiplus::Bitmap canvas(200, 200, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&canvas);
    ASSERT_TRUE(button.SetFace(0));
    button.SetPosition(3, 4);
    const SIZE size = dhtest::builtPictureSize(translucent);
    EXPECT_EQ(button.GetRect().right, 3 + size.cx);
    EXPECT_EQ(button.GetRect().bottom, 4 + size.cy);
    for (int state = 0; state < 3; ++state) {
        button.state = state;
        // Each state starts on a transparent canvas, so the opacity found afterwards comes from
        // this draw and not from the previous state's.
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        button.Draw(graphics);
        EXPECT_EQ(pixel(&canvas, 5, 7) >> 24, 0xFFu) << "state " << state << " shows the face opaque";
    }
    ASSERT_TRUE(button.SetFace(1));
    graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
    button.Draw(graphics);
    // The button keeps its position (3, 4) when the face changes, so canvas pixel (5, 7) is face
    // pixel (2, 3). The state is still 2 from the loop, and an opaque face comes out with its own
    // colours.
    EXPECT_EQ(pixel(&canvas, 5, 7), dhtest::builtPicturePixel(opaque, 2, 3));
}

TEST(ToolTips, AddUpdateAndRemoveAll)
{
    HWND owner = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    CToolTip tip;
    ASSERT_TRUE(tip.Create(owner, WS_POPUP | TTS_ALWAYSTIP, WS_EX_TOPMOST));
    HWND tooltip = tip.GetHwnd();
    CToolTip::removeAllTools(tooltip);  // none: nothing to do
    // Updating does not add: an id that was never registered gives false. The three tools added
    // next use ids 1 to 3, and only then does an update of id 2 succeed.
    EXPECT_FALSE(CToolTip::updateTool(RECT{0, 0, 5, 5}, tooltip, owner, 7, L"absent"));
    for (UINT_PTR id = 1; id <= 3; ++id)
        EXPECT_TRUE(CToolTip::addTool(RECT{0, 0, 10, 10}, tooltip, owner, id, L"tool"));
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 3);
    EXPECT_TRUE(CToolTip::updateTool(RECT{1, 1, 20, 20}, tooltip, owner, 2, L"changed"));
    CToolTip::resetAutoPopDelay(tooltip);
    CToolTip::removeAllTools(tooltip);
    // The count is asked of the control itself and must drop from 3 to 0, so removal may not skip
    // tools while the list shrinks.
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 0);
    DestroyWindow(owner);
}

// One handler throws and the other only counts, so a test can cause a fault and then see whether
// messages are still dispatched to the same object.
class ThrowingWnd : public CBaseWnd
{
public:
    ThrowingWnd() { windowClass.lpszClassName = L"TLX Test Throwing Window"; }
    void OnLButtonUp(WPARAM, LPARAM) override { throw std::runtime_error("thrown by a test handler"); }
    void OnKeyUp(WPARAM, LPARAM) override { ++keys; }
    int keys = 0;
};

TEST(BaseWindow, AnExceptionInAHandlerIsLoggedReportedOnceAndTheWindowGoesOn)
{
    qztest::TestEnvironment env;
    // The log gets a fresh name before the fault, so the text found later can only come from this
    // test.
    CErrLog::AutoGenRandomFileName(nullptr);
    const std::wstring reports = env.makeFolder(L"reports");
    CR_INSTALL_INFOW install = {};
    install.cb = sizeof(install);
    install.pszAppName = L"deskhub test";
    install.pszAppVersion = L"1";
    install.pszErrorReportSaveDir = reports.c_str();
    // The reporter is installed before the window exists, with its folder inside the test's own
    // data, so that every report written there belongs to this fault.
    ASSERT_EQ(crInstallW(&install), 0);
    ThrowingWnd window;
    ASSERT_TRUE(window.Create(nullptr, L"", WS_EX_TOOLWINDOW, WS_POPUP, RECT{0, 0, 40, 40}, 0, 0));
    HWND hwnd = window.GetHwnd();
    // A message sent to a window of the same thread runs its procedure directly. When this
    // returns, the exception has already been caught inside the framework and has not passed
    // through the system's call.
    SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
    ASSERT_TRUE(IsWindow(hwnd));
    SendMessageW(hwnd, WM_KEYUP, 'A', 0);
    EXPECT_EQ(window.keys, 1);
    const auto log = qztest::readFile(CErrLog::GetLogFileName());
    ASSERT_TRUE(log.has_value());
    EXPECT_NE(log->find("thrown by a test handler"), std::string::npos);
    // The report folder may appear some time after the handler has returned, so the test waits for
    // it.
    EXPECT_TRUE(qztest::waitFor([&] { return dhtest::subfolderCount(reports) == 1; }, 10000));
    crUninstall();
    // Counted again after the reporter is uninstalled, to show that the one fault did not produce
    // a second report in the meantime.
    EXPECT_EQ(dhtest::subfolderCount(reports), 1);
    window.Destroy();
    EXPECT_EQ(window.GetHwnd(), nullptr);
}

}  // namespace
