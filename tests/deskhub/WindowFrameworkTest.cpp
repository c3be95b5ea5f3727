// The window framework on its back buffer: layered window size and rebuilds, pixel clearing, opaque check-button
// faces, tool tips, and an exception inside a window procedure.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <stdexcept>

#include "DeskhubTestSupport.h"
#include "crashrpt/CrashRpt.h"
#include "deskhub/DeskRoutines.h"
#include "deskhub/ImageItem.h"
#include "deskhub/ImitateCheckBtn.h"
#include "deskhub/LayeredWnd.h"
#include "deskhub/ToolTip.h"
#include "share/CErrLog.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

namespace {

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
        images = env.makeFolder(L"Image") + L"\\";
        ASSERT_TRUE(dhtest::writePng(images + L"bkg.png", 300, 40, 0xFF336699));
        ASSERT_TRUE(dhtest::writePng(images + L"other.png", 120, 20, 0xFF996633));
    }

    dhtest::GdiplusSession gdiplus;
    qztest::TestEnvironment env;
    std::wstring images;
};

Gdiplus::ARGB pixel(Gdiplus::Bitmap* bitmap, int x, int y)
{
    Gdiplus::Color color;
    bitmap->GetPixel(x, y, &color);
    return color.GetValue();
}

TEST_F(Framework, LayeredWindowIsFivePixelsTallerThanItsBackground)
{
    TestLayeredWnd window;
    EXPECT_FALSE(window.CreateHere()) << "no background yet";
    window.SetBackground((images + L"bkg.png").c_str());
    window.SetBackground(nullptr);
    ASSERT_NE(window.GetBackground(), nullptr) << "no path keeps the picture";
    ASSERT_TRUE(window.CreateHere());
    RECT rect;
    GetWindowRect(window.GetHwnd(), &rect);
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(rect.bottom - rect.top, 45);

    Gdiplus::Bitmap* buffer = window.GetBackBuffer();
    ASSERT_NE(buffer, nullptr) << "shown: the buffer is built";
    EXPECT_EQ(buffer->GetWidth(), 300u);
    EXPECT_EQ(buffer->GetHeight(), 45u);
    EXPECT_EQ(pixel(buffer, 10, 10), 0xFF336699u);
    EXPECT_EQ(pixel(buffer, 10, 42) >> 24, 0u) << "below the picture stays transparent";
    window.Destroy();
}

TEST_F(Framework, MoveKeepsTheBufferResizeRebuildsItHiddenIsNotPushed)
{
    TestLayeredWnd window;
    window.SetBackground((images + L"bkg.png").c_str());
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
    EXPECT_FALSE(window.PushBuffer());
    Gdiplus::Bitmap* hiddenBuffer = window.GetBackBuffer();
    SetWindowPos(hwnd, nullptr, 0, 0, 210, 70, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(window.GetBackBuffer(), hiddenBuffer) << "a hidden window is not rebuilt";
    window.Destroy();
    EXPECT_EQ(window.GetBackBuffer(), nullptr) << "destroying releases the buffers";
}

TEST_F(Framework, ClearRectIncludesLeftTopExcludesRightBottom)
{
    TestLayeredWnd window;
    window.SetBackground((images + L"bkg.png").c_str());
    ASSERT_TRUE(window.CreateHere());
    Gdiplus::Bitmap* buffer = window.GetBackBuffer();
    ASSERT_NE(buffer, nullptr);
    window.ClearRect(RECT{10, 5, 20, 15});
    EXPECT_EQ(pixel(buffer, 10, 5), 0u);
    EXPECT_EQ(pixel(buffer, 19, 14), 0u);
    EXPECT_EQ(pixel(buffer, 20, 10), 0xFF336699u);
    EXPECT_EQ(pixel(buffer, 15, 15), 0xFF336699u);
    EXPECT_EQ(pixel(buffer, 9, 5), 0xFF336699u);
    window.ClearRect(RECT{290, 30, 400, 400});  // past the edges: clipped, no failure
    EXPECT_EQ(pixel(buffer, 299, 39), 0u);
    window.Destroy();
}

TEST_F(Framework, ImageItemsLoadDrawAndFail)
{
    _imageItem item;
    setExitErrorCode(0);
    EXPECT_FALSE(loadImageItem((images + L"missing.png").c_str(), item));
    EXPECT_EQ(getExitErrorCode(), 111u);
    setExitErrorCode(0);

    ASSERT_TRUE(loadImageItem((images + L"other.png").c_str(), item));
    Gdiplus::Bitmap canvas(200, 100, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&canvas);
    drawImageItem(graphics, item, 30, 40);
    const RECT rect = getImageItemRect(item);
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.right, 150);
    EXPECT_EQ(rect.bottom, 60);
    EXPECT_EQ(pixel(&canvas, 30, 40), 0xFF996633u);
    EXPECT_EQ(pixel(&canvas, 29, 40) >> 24, 0u);

    graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
    drawImageItemPart(graphics, item, 50, 45, 10, 5);
    EXPECT_EQ(pixel(&canvas, 55, 47), 0xFF996633u);
    EXPECT_EQ(pixel(&canvas, 45, 47) >> 24, 0u) << "only the asked part is redrawn";
}

TEST_F(Framework, CheckButtonStatesAreOpaqueCopiesOfTheFace)
{
    ASSERT_TRUE(dhtest::writePng(images + L"ticked.png", 14, 14, 0x80FF0000));
    ASSERT_TRUE(dhtest::writePng(images + L"unticked.png", 14, 14, 0xFF0000FF));
    CImitateCheckBtn button;
    EXPECT_FALSE(button.SetFace(1)) << "no faces yet";
    ASSERT_TRUE(button.LoadFace((images + L"ticked.png").c_str(), 0));
    ASSERT_TRUE(button.LoadFace((images + L"unticked.png").c_str(), 1));
    EXPECT_FALSE(button.SetFace(2));

    Gdiplus::Bitmap canvas(20, 20, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&canvas);
    ASSERT_TRUE(button.SetFace(0));
    button.SetPosition(3, 4);
    EXPECT_EQ(button.GetRect().right, 17);
    EXPECT_EQ(button.GetRect().bottom, 18);
    for (int state = 0; state < 3; ++state) {
        button.state = state;
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        button.Draw(graphics);
        EXPECT_EQ(pixel(&canvas, 5, 5) >> 24, 0xFFu) << "state " << state << " shows the face opaque";
        EXPECT_GT((pixel(&canvas, 5, 5) >> 16) & 0xFF, 0x40u) << "state " << state << " shows face 0's red";
    }
    ASSERT_TRUE(button.SetFace(1));
    graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
    button.Draw(graphics);
    EXPECT_EQ(pixel(&canvas, 5, 5), 0xFF0000FFu);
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
    EXPECT_FALSE(CToolTip::updateTool(RECT{0, 0, 5, 5}, tooltip, owner, 7, L"absent"));
    for (UINT_PTR id = 1; id <= 3; ++id)
        EXPECT_TRUE(CToolTip::addTool(RECT{0, 0, 10, 10}, tooltip, owner, id, L"tool"));
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 3);
    EXPECT_TRUE(CToolTip::updateTool(RECT{1, 1, 20, 20}, tooltip, owner, 2, L"changed"));
    CToolTip::resetAutoPopDelay(tooltip);
    CToolTip::removeAllTools(tooltip);
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 0);
    DestroyWindow(owner);
}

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
    CErrLog::AutoGenRandomFileName(nullptr);
    const std::wstring reports = env.makeFolder(L"reports");
    CR_INSTALL_INFOW install = {};
    install.cb = sizeof(install);
    install.pszAppName = L"deskhub test";
    install.pszAppVersion = L"1";
    install.pszErrorReportSaveDir = reports.c_str();
    ASSERT_EQ(crInstallW(&install), 0);
    ThrowingWnd window;
    ASSERT_TRUE(window.Create(nullptr, L"", WS_EX_TOOLWINDOW, WS_POPUP, RECT{0, 0, 40, 40}, 0, 0));
    HWND hwnd = window.GetHwnd();
    SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
    ASSERT_TRUE(IsWindow(hwnd));
    SendMessageW(hwnd, WM_KEYUP, 'A', 0);
    EXPECT_EQ(window.keys, 1);
    const auto log = qztest::readFile(CErrLog::GetLogFileName());
    ASSERT_TRUE(log.has_value());
    EXPECT_NE(log->find("thrown by a test handler"), std::string::npos);
    EXPECT_TRUE(qztest::waitFor([&] { return dhtest::subfolderCount(reports) == 1; }, 10000));
    crUninstall();
    EXPECT_EQ(dhtest::subfolderCount(reports), 1);
    window.Destroy();
    EXPECT_EQ(window.GetHwnd(), nullptr);
}

}  // namespace
