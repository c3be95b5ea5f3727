/*
 * Starts GDI+ and wx for the test program and gives the tests their means to wait, draw, move the
 * mouse and read the screen. Waiting rests on runIdle: pumpUntil calls it before each try of its
 * condition, and moveCursor waits through pumpUntil. Pictures come from colour functions of (x,
 * y), so a test can work out the expected pixel with the same function that drew it.
 */
#include "tests/tilehost/ColourTestSupport.h"

#include "tests/support/WaitFor.h"
#include "tests/support_wx/WxEnvironment.h"

#include <gdiplus.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/msgdlg.h>

namespace colourtest {

namespace {

// wx as the host runs it (an application object, idle time, image handlers), with GDI+ started first.
class ColourEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&m_token, &input, nullptr), Gdiplus::Ok);
        m_wx.SetUp();
        wxInitAllImageHandlers();
    }
    void TearDown() override
    {
        // GDI+ goes last, because its objects have to be gone before it shuts down.
        m_wx.TearDown();
        Gdiplus::GdiplusShutdown(m_token);
    }

private:
    ULONG_PTR m_token = 0;
    qztest::WxEnvironment m_wx;
};
::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new ColourEnvironment);

}  // namespace

int BoxRecorder::Enter(wxDialog* dialog)
{
    if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
        boxes.push_back(Box{box->GetMessage(), box->GetCaption(), box->GetMessageDialogStyle()});
    // Returning anything but wxID_NONE makes wx skip the dialog and take this as its answer. Other
    // kinds of dialog get OK too but are not recorded.
    return wxID_OK;
}

void runIdle()
{
    wxTheApp->ProcessPendingEvents();
    qztest::pumpMessages();
    // Messages can queue wx events and idle handlers can post messages, so both queues are served
    // again after each stage.
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    qztest::pumpMessages();
    wxTheApp->ProcessPendingEvents();
}

bool pumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return qztest::waitFor(
        [&] {
            runIdle();
            return condition();
        },
        timeoutMs);
}

wxBitmap drawnPicture(int width, int height, const std::function<void(HDC, const RECT&)>& paint)
{
    wxBitmap picture;
    picture.Create(width, height, 32);
    wxMemoryDC dc(picture);
    const RECT bounds{0, 0, width, height};
    paint(static_cast<HDC>(dc.GetHDC()), bounds);
    // Takes the bitmap out of the DC before it is handed on.
    dc.SelectObject(wxNullBitmap);
    return picture;
}

COLORREF plainColour(int, int)
{
    return RGB(73, 75, 71);
}

COLORREF gradientColour(int x, int y)
{
    return RGB(x % 256, y % 256, (x + y) % 256);
}

COLORREF noiseColour(int x, int y)
{
    // Unsigned products wrap. For (1, 0) the value is 0x9E3779B1, the shift folds it to
    // 0x9E33880A, and the result is RGB(10, 136, 51).
    unsigned value = static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u;
    value ^= value >> 13;
    return RGB(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void paintWith(HDC dc, const RECT& bounds, COLORREF (*colourAt)(int, int))
{
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x)
            SetPixelV(dc, x, y, colourAt(x - bounds.left, y - bounds.top));
}

void moveCursor(int x, int y)
{
    SetCursorPos(x, y);
    EXPECT_TRUE(pumpUntil([&] {
        POINT now;
        return GetCursorPos(&now) && now.x == x && now.y == y;
    }))
        << "the cursor did not move to " << x << "," << y;
}

void clickLeft()
{
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // This only queues the press and release; the caller has to pump before its window handles
    // them.
    SendInput(2, inputs, sizeof(INPUT));
}

COLORREF screenPixel(int x, int y)
{
    HDC screen = GetDC(nullptr);
    const COLORREF pixel = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return pixel;
}

wxBitmap screenCopy(const wxRect& area)
{
    wxBitmap copy;
    copy.Create(area.width, area.height, 24);
    wxMemoryDC dc(copy);
    HDC screen = GetDC(nullptr);
    BitBlt(static_cast<HDC>(dc.GetHDC()), 0, 0, area.width, area.height, screen, area.x, area.y, SRCCOPY);
    ReleaseDC(nullptr, screen);
    dc.SelectObject(wxNullBitmap);
    return copy;
}

}  // namespace colourtest
