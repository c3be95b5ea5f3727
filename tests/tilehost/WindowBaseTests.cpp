// The host's Win32 window bases and picture helpers, checked on hidden or tool windows and on buffers.
#include "tilehost/CBaseWnd.h"
#include "tilehost/CLayeredWnd.h"
#include "tilehost/HostPictures.h"
#include "tilehost/HostText.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <windows.h>
#include <gdiplus.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/window.h>

#include <map>
#include <memory>

namespace {

// Counts which virtual the dispatcher called.
class CountingWnd : public CBaseWnd
{
public:
    // The class name must be set before the window is created. The derived test windows below
    // inherit it and so share one window class.
    CountingWnd() { SetClassName(L"TLX_Test_Counting_Window"); }
    HWND make()
    {
        RECT rect{0, 0, 60, 40};
        // A tool window stays off the taskbar. The 60 x 40 size is what the capture test expects
        // to find in its bitmap.
        return CreateHidden(nullptr, L"", WS_EX_TOOLWINDOW, WS_POPUP, rect);
    }
    // Creation and destruction are passed on to the base so that its own work at those two points
    // still happens; the other handlers only count.
    void OnCreate(HWND wnd, CREATESTRUCTW* create) override { ++calls["create"]; CBaseWnd::OnCreate(wnd, create); }
    // Only the base's own timer id counts, so a WM_TIMER carrying another id leaves the number
    // alone.
    void OnTimer(WPARAM wParam, LPARAM) override
    {
        if (wParam == TimerId)
            ++calls["timer"];
    }
    void OnLButtonDown(WPARAM, LPARAM) override { ++calls["lbuttondown"]; }
    void OnRButtonUp(WPARAM, LPARAM) override { ++calls["rbuttonup"]; }
    void OnMouseMove(WPARAM, LPARAM) override { ++calls["mousemove"]; }
    void OnCommand(WPARAM, LPARAM) override { ++calls["command"]; }
    void OnNcActivate(WPARAM, LPARAM) override { ++calls["ncactivate"]; }
    void OnLButtonDblClk(WPARAM, LPARAM) override { ++calls["dblclk"]; }
    void OnDestroy() override { ++calls["destroy"]; CBaseWnd::OnDestroy(); }
    std::map<std::string, int> calls;
};

// Sends each message straight to the window and compares the handler's count before and after.
// SendMessageW returns only when the message has been handled, so no message loop is needed here.
TEST(CBaseWnd, DispatchesEachMessageToItsHandler)
{
    auto* window = new CountingWnd();
    HWND wnd = window->make();
    ASSERT_TRUE(wnd);
    EXPECT_EQ(window->GetHwnd(), wnd);
    EXPECT_EQ(window->calls["create"], 1);
    const struct
    {
        UINT message;
        const char* handler;
        bool defaultResult;  // DefWindowProc follows: the result is not forced to 0
    } cases[] = {
        {WM_LBUTTONDOWN, "lbuttondown", true}, {WM_RBUTTONUP, "rbuttonup", true},
        {WM_MOUSEMOVE, "mousemove", true},     {WM_COMMAND, "command", true},
        {WM_LBUTTONDBLCLK, "dblclk", true},    {WM_TIMER, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // An empty name marks a message without a count to check; the test also avoids adding an
        // entry for it to the map.
        const int before = *c.handler ? window->calls[c.handler] : 0;
        LRESULT result = SendMessageW(wnd, c.message, 0, 0);
        if (*c.handler)
            EXPECT_EQ(window->calls[c.handler], before + 1);
        if (!c.defaultResult)
            EXPECT_EQ(result, 0);
    }
    // WM_NCACTIVATE's default answer (TRUE) comes through after the handler.
    EXPECT_EQ(SendMessageW(wnd, WM_NCACTIVATE, FALSE, 0), TRUE);
    // Exactly one: the window was never shown or activated, so only the message sent above can
    // have arrived.
    EXPECT_EQ(window->calls["ncactivate"], 1);
    window->Destroy();
    EXPECT_FALSE(IsWindow(wnd));
}

// Checks both ends of the timer's life: ticks arrive by themselves once the window exists, and
// Destroy reaches OnDestroy once.
TEST(CBaseWnd, TicksEvery100MsUntilDestroyed)
{
    auto* window = new CountingWnd();
    ASSERT_TRUE(window->make());
    // WM_TIMER is delivered only while messages are pumped, so a plain sleep would see none. Three
    // ticks take about 300 ms; the 5000 ms limit leaves room for a slow machine.
    EXPECT_TRUE(qztest::waitForPumping([&] { return window->calls["timer"] >= 3; }, 5000));
    struct Watch : CountingWnd
    {
        // Points at a local of the test, so the count can be read after Destroy without touching
        // the window object again.
        int* destroyed = nullptr;
        void OnDestroy() override { ++*destroyed; CountingWnd::OnDestroy(); }
    };
    auto* watched = new Watch();
    int destroyed = 0;
    watched->destroyed = &destroyed;
    ASSERT_TRUE(watched->make());
    watched->Destroy();
    EXPECT_EQ(destroyed, 1);
    window->Destroy();
}

// Two windows of one C++ class must share a registered class, while each carries its own object
// pointer in its extra bytes.
TEST(CBaseWnd, OneRegistrationPerClassAndTheObjectInSlotZero)
{
    auto* first = new CountingWnd();
    auto* second = new CountingWnd();
    ASSERT_TRUE(first->make());
    ASSERT_TRUE(second->make());
    EXPECT_TRUE(first->RegisterWindowClass());  // already there: nothing done, success
    // Equal atoms mean the second window found the existing registration instead of making
    // another.
    EXPECT_EQ(GetClassLongPtrW(first->GetHwnd(), GCW_ATOM), GetClassLongPtrW(second->GetHwnd(), GCW_ATOM));
    EXPECT_EQ(GetClassLongPtrW(first->GetHwnd(), GCL_CBWNDEXTRA), 12);
    EXPECT_EQ(GetClassLongPtrW(first->GetHwnd(), GCL_STYLE), 0x2B);
    // The object's address sits at offset 0 of the window's extra bytes. On 64-bit it takes 8 of
    // the 12 bytes reserved, so code that uses the slots must not write over it.
    EXPECT_EQ(GetWindowLongPtrW(first->GetHwnd(), 0), reinterpret_cast<LONG_PTR>(first));
    first->Destroy();
    second->Destroy();
}

// An exception must not travel through the system's call into a window procedure. The dispatcher
// therefore catches it, tells the fault handler and carries on with the next message.
TEST(CBaseWnd, AHandlerExceptionIsReportedAndTheWindowLives)
{
    // Static because a lambda that captures nothing can still reach it; one with a capture would
    // not convert to a plain function pointer.
    static int faults = 0;
    CBaseWnd::SetFaultHandler([](const char*) { ++faults; });
    struct Throwing : CountingWnd
    {
        void OnLButtonDown(WPARAM, LPARAM) override { throw std::runtime_error("boom"); }
    };
    auto* window = new Throwing();
    ASSERT_TRUE(window->make());
    SendMessageW(window->GetHwnd(), WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(faults, 1);
    // The next message still reaches its handler, which shows that the fault left the window
    // usable.
    SendMessageW(window->GetHwnd(), WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(window->calls["mousemove"], 1);
    window->Destroy();
    // The handler belongs to the class and not to this window, so it would otherwise stay in place
    // for later tests.
    CBaseWnd::SetFaultHandler(nullptr);
}

TEST(CBaseWnd, BridgeWindowCarriesTheHandleAndLeavesTheWindowAlone)
{
    auto* window = new CountingWnd();
    HWND wnd = window->make();
    wxWindow* bridge = window->GetBridgeWindow();
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->GetHWND(), reinterpret_cast<WXHWND>(wnd));
    // A second call must return the same bridge, not a new wxWindow around the same handle.
    EXPECT_EQ(window->GetBridgeWindow(), bridge);
    window->Destroy();
    EXPECT_FALSE(IsWindow(wnd));
}

// One pixel of a picture (ARGB; 0 when it cannot be read).
Gdiplus::ARGB picturePixel(const std::wstring& path, int x, int y)
{
    // A failed load shows up in GetLastStatus. A fully transparent black pixel also reads as 0, so
    // a caller that needs a real pixel has to check its alpha.
    Gdiplus::Bitmap picture(path.c_str());
    Gdiplus::Color colour;
    return picture.GetLastStatus() == Gdiplus::Ok && picture.GetPixel(x, y, &colour) == Gdiplus::Ok ? colour.GetValue() : 0;
}

// Channel by channel within one step: a translucent pixel goes through premultiplied alpha in the buffer.
bool nearlyEqual(Gdiplus::ARGB a, Gdiplus::ARGB b)
{
    // Walks blue, green, red and alpha from the low byte up. The casts to int come before the
    // subtraction, as 3 - 4 in unsigned arithmetic would wrap to a huge number. The tolerance
    // covers rounding: 10 at alpha 128 is stored as 5 and comes back as 9 or 10.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1)
            return false;
    return true;
}

class CountingLayered : public CLayeredWnd
{
public:
    explicit CountingLayered(const wchar_t* path = nullptr) : CLayeredWnd(path) {}
    HWND make(int width, int height)
    {
        RECT rect{10, 10, 10 + width, 10 + height};
        return CreateHidden(nullptr, L"", WS_EX_LAYERED | WS_EX_TOOLWINDOW, WS_POPUP, rect);
    }
    // Counts the calls and not their success, then lets the base do the real push.
    BOOL UpdateLayered() override
    {
        ++pushes;
        return CLayeredWnd::UpdateLayered();
    }
    int pushes = 0;
};

// Follows one window through a hidden resize, a show, a move and a visible resize. The buffer is
// built and pushed on the show and on the visible resize only.
TEST(CLayeredWnd, BuildsAndPushesOnlyOnShowAndResize)
{
    // The handle bar's background of the built skin: 22 pixels wide, taller than the window.
    const std::wstring background = qztest::binPath(L"Image\\wgtBar-bg.png");
    const Gdiplus::ARGB inside = picturePixel(background, 5, 5);
    // If this pixel were transparent, the later comparison could not tell a drawn background from
    // an empty buffer.
    ASSERT_NE(inside >> 24, 0u);
    auto* window = new CountingLayered(background.c_str());
    HWND wnd = window->make(40, 30);
    ASSERT_TRUE(wnd);
    SetWindowPos(wnd, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(window->pushes, 0) << "hidden: nothing to push";
    EXPECT_EQ(window->GetBackBuffer(), nullptr);

    // With NOMOVE and NOSIZE the zeros are ignored, so showing the window is the only change. The
    // buffer must still take the 50 x 50 set while it was hidden.
    SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    EXPECT_EQ(window->pushes, 1);
    Gdiplus::Bitmap* buffer = window->GetBackBuffer();
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->GetWidth(), 50u);
    Gdiplus::Color pixel;
    buffer->GetPixel(5, 5, &pixel);
    EXPECT_TRUE(nearlyEqual(pixel.GetValue(), inside)) << "background drawn at (0,0)";
    // x = 30 lies to the right of the 22-pixel background but inside the 50-pixel window.
    buffer->GetPixel(30, 30, &pixel);
    EXPECT_EQ(pixel.GetAlpha(), 0) << "outside the background the buffer stays transparent";

    SetWindowPos(wnd, nullptr, 100, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(window->pushes, 1) << "a move keeps the buffer";
    EXPECT_EQ(window->GetBackBuffer(), buffer);

    SetWindowPos(wnd, nullptr, 0, 0, 70, 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(window->pushes, 2);
    // The buffer is fetched again because the resize replaces it; the pointer taken before must
    // not be used from here on.
    ASSERT_TRUE(window->GetBackBuffer());
    EXPECT_EQ(window->GetBackBuffer()->GetWidth(), 70u);
    EXPECT_EQ(window->GetBackBuffer()->GetHeight(), 20u);
    EXPECT_EQ(window->GetAlpha(), 255);
    window->Destroy();
}

TEST(CLayeredWnd, KeepsOnlyABackgroundThatLoaded)
{
    const struct
    {
        const wchar_t* file;
        bool kept;
    } cases[] = {
        {L"Image\\wgtBar-bg.png", true},
        {L"Image\\no-such-picture.png", false},
        {L"tilehost_unit_tests.exe", false},  // a file that is not a picture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qztest::narrow(c.file));
        auto* window = new CountingLayered();
        // Set before the window exists, so the first show already has the result of the load. A
        // missing file and one that does not decode both leave no background.
        window->SetBackground(qztest::binPath(c.file).c_str());
        EXPECT_EQ(window->GetBackground() != nullptr, c.kept);
        HWND wnd = window->make(30, 30);
        ASSERT_TRUE(wnd);
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        EXPECT_EQ(window->pushes, 1) << "a window without a picture is still pushed, transparent";
        window->Destroy();
    }
}

TEST(CLayeredWnd, PushesNothingWithoutABuffer)
{
    auto* window = new CountingLayered();
    ASSERT_TRUE(window->make(30, 30));
    // The qualified name bypasses the counting override. The window was never shown, so there is
    // no buffer, and the base reports 0 instead of pushing.
    EXPECT_EQ(window->CLayeredWnd::UpdateLayered(), 0);
    window->Destroy();
}

// Where the first pixel of a drawn image lands.
POINT firstOpaque(Gdiplus::Bitmap& target)
{
    // Scans row by row from the top, so for a solid rectangle the first hit is its top left
    // corner. A target with no visible pixel gives (-1, -1).
    for (UINT y = 0; y < target.GetHeight(); ++y) {
        for (UINT x = 0; x < target.GetWidth(); ++x) {
            Gdiplus::Color c;
            target.GetPixel(x, y, &c);
            if (c.GetAlpha() != 0)
                return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
        }
    }
    return POINT{-1, -1};
}

// The free space is 101 - 30 = 71 on each axis. Without a flag the image is centred at 71 / 2 =
// 35, a right or bottom flag puts it at 71, and left or top at 0.
TEST(HostPictures, DrawsImagesWhereTheirFlagsSay)
{
    Gdiplus::Bitmap image(30, 30, PixelFormat32bppARGB);
    {
        // The inner scope ends the Graphics object, and with it the drawing, before the image is
        // used as a source.
        Gdiplus::Graphics g(&image);
        g.Clear(Gdiplus::Color(255, 200, 0, 0));
    }
    const struct
    {
        int flags;
        POINT at;
    } cases[] = {
        {0, {35, 35}},
        {EHA_RIGHT | EHA_BOTTOM, {71, 71}},
        {EHA_LEFT | EHA_RIGHT, {0, 35}},   // left wins
        {EHA_TOP | EHA_BOTTOM, {35, 0}},   // top wins
        {EHA_LEFT | EHA_TOP, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        Gdiplus::Bitmap target(101, 101, PixelFormat32bppARGB);
        {
            Gdiplus::Graphics g(&target);
            // Painted opaque on purpose: if the clearing did not happen, the first opaque pixel
            // would be (0, 0) and the centred and far-edge cases would fail.
            g.Clear(Gdiplus::Color(255, 0, 0, 255));
        }
        drawImageAligned(&target, &image, c.flags, true);  // cleared first: only the image is opaque
        POINT at = firstOpaque(target);
        EXPECT_EQ(at.x, c.at.x);
        EXPECT_EQ(at.y, c.at.y);
    }
}

TEST(HostPictures, PicturesKeepTheirPixelsAndAlphaAndWhatIsNoPictureGivesNone)
{
    qztest::TestEnvironment env;
    wxImage translucent(4, 3);
    translucent.SetRGB(wxRect(0, 0, 4, 3), 10, 20, 30);
    // Adds an alpha channel, which a new wxImage lacks; the fill covers its 4 x 3 = 12 bytes
    // before one pixel is made half transparent.
    translucent.SetAlpha();
    std::fill(translucent.GetAlpha(), translucent.GetAlpha() + 12, 255);
    translucent.SetAlpha(1, 2, 128);
    const std::wstring png = env.path(L"translucent.png");
    ASSERT_TRUE(translucent.SaveFile(wxString(png), wxBITMAP_TYPE_PNG));
    wxImage opaque(2, 2);
    opaque.SetRGB(wxRect(0, 0, 2, 2), 200, 100, 50);
    const std::wstring bmp = env.path(L"opaque.bmp");
    ASSERT_TRUE(opaque.SaveFile(wxString(bmp), wxBITMAP_TYPE_BMP));

    const struct
    {
        const wchar_t* name;
        std::wstring path;
        int x, y;
        // The values are compared exactly. The colour at alpha 128 must still read 10, 20, 30, so
        // loading may not round it through premultiplied alpha, and a picture without alpha must
        // come out at 255.
        Gdiplus::ARGB expected;
    } pictures[] = {
        {L"png", png, 0, 0, Gdiplus::Color::MakeARGB(255, 10, 20, 30)},
        {L"png, its half-transparent pixel", png, 1, 2, Gdiplus::Color::MakeARGB(128, 10, 20, 30)},
        {L"bmp without alpha", bmp, 1, 1, Gdiplus::Color::MakeARGB(255, 200, 100, 50)},
    };
    for (const auto& c : pictures) {
        SCOPED_TRACE(c.name);
        // The caller owns the bitmap that loadPicture returns.
        std::unique_ptr<Gdiplus::Bitmap> picture(loadPicture(c.path.c_str()));
        ASSERT_TRUE(picture);
        Gdiplus::Color pixel;
        ASSERT_EQ(Gdiplus::Ok, picture->GetPixel(c.x, c.y, &pixel));
        EXPECT_EQ(c.expected, pixel.GetValue());
    }
    // Named like a picture but holding text, so the extension alone must not be enough.
    const std::wstring text = env.writeFile(L"notes.png", "not a picture");
    for (const std::wstring& none : {std::wstring(), env.path(L"missing.png"), text})
        EXPECT_EQ(nullptr, loadPicture(none.c_str())) << std::string(none.begin(), none.end());
}

TEST(HostPictures, LargerImagesGetNegativeOffsetsTruncatedTowardZero)
{
    POINT centred = alignedOrigin(SIZE{101, 101}, SIZE{120, 111}, 0);
    EXPECT_EQ(centred.x, -9);  // -19 / 2 = -9.5
    EXPECT_EQ(centred.y, -5);
    // Against the far edge the whole difference is used, not half: 101 - 120 = -19, so the right
    // edges meet and the surplus hangs out on the left.
    POINT farEdge = alignedOrigin(SIZE{101, 101}, SIZE{120, 111}, EHA_RIGHT | EHA_BOTTOM);
    EXPECT_EQ(farEdge.x, -19);
    EXPECT_EQ(farEdge.y, -10);
}

TEST(HostPictures, EncoderLookupIsCaseSensitive)
{
    CLSID clsid;
    // The position in the encoder list depends on the system, so any index from 0 up passes; -1
    // means not found, and a null name gives it too.
    EXPECT_GE(getEncoderClsid(L"image/png", &clsid), 0);
    EXPECT_EQ(getEncoderClsid(L"IMAGE/PNG", &clsid), -1);
    EXPECT_EQ(getEncoderClsid(L"image/none", &clsid), -1);
    EXPECT_EQ(getEncoderClsid(nullptr, &clsid), -1);
}

TEST(HostPictures, CaptureRemakesTheBitmapAtTheWindowSize)
{
    auto* window = new CountingWnd();
    HWND wnd = window->make();
    ASSERT_TRUE(wnd);
    // Starts with the wrong size and depth, so the checks below pass only if the capture replaced
    // the bitmap.
    wxBitmap bitmap(5, 5, 24);
    EXPECT_TRUE(captureWindow(wnd, bitmap));
    EXPECT_EQ(bitmap.GetWidth(), 60);
    EXPECT_EQ(bitmap.GetHeight(), 40);
    EXPECT_EQ(bitmap.GetDepth(), 32);
    EXPECT_FALSE(captureWindow(nullptr, bitmap));
    window->Destroy();
}

// Each pair is converted in both directions, so neither may lose or add anything. The explicit
// length 3 keeps the embedded null, where a conversion that stops at the terminator would return
// only "a". In the last pair, four UTF-8 bytes become two UTF-16 units, a surrogate pair, so
// lengths cannot be carried over from one form to the other.
TEST(HostText, ConvertsBothWaysOverTheWholeLength)
{
    const struct
    {
        std::string utf8;
        std::wstring wide;
    } cases[] = {
        {"", L""},
        {"plain", L"plain"},
        {"\xE6\xBE\x84\xE5\xB1\xBF Widget", L"\u6F84\u5C7F Widget"},
        {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
        {"\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToWide(c.utf8), c.wide);
        EXPECT_EQ(wideToUtf8(c.wide), c.utf8);
    }
}

}  // namespace
