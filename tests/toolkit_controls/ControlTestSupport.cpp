/*
 * Drives controls by moving the real cursor and sending Windows messages straight to their
 * handles, then reads the result back from the top-level window's buffer. The input helpers pump
 * pending events before they return, so handlers have run when the test goes on. A usual round is
 * an input helper, then repaint, then inkBox or bufferShows on the area given by rectInTop. Buffer
 * pixels are premultiplied, so colours compared with them must be too.
 */
#include "ControlTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/window.h>
#include <wx/msw/wrapwin.h>

#include "tests/support/WaitFor.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzTransGeometry.h"

namespace controltest {

namespace {

HWND hwndOf(wxWindow* window)
{
    return static_cast<HWND>(window->GetHWND());
}

LPARAM pointParam(const wxPoint& at)
{
    // Client coordinates with x in the low word and y in the high word: (4, 4) becomes 0x00040004.
    return MAKELPARAM(at.x, at.y);
}

}  // namespace

wxBitmap skinBitmap(const wxString& name)
{
    wxLogNull quiet;  // a missing file is this test's failure, not a message box
    wxBitmap bitmap(getImagePath(false, name), wxBITMAP_TYPE_PNG);
    // Records the failure but goes on and returns the invalid bitmap; a caller that cannot work
    // with one has to check it.
    EXPECT_TRUE(bitmap.IsOk()) << "the built skin has no " << name;
    return bitmap;
}

namespace {

// The system may take a moment to report a cursor that was moved.
void moveCursor(const wxPoint& screen)
{
    ::SetCursorPos(screen.x, screen.y);
    // The system keeps the cursor on the desktop, so a point outside it never compares equal and
    // the wait runs out.
    EXPECT_TRUE(qztest::waitForPumping(
        [&] {
            POINT now;
            return ::GetCursorPos(&now) && now.x == screen.x && now.y == screen.y;
        },
        5000))
        << "the cursor did not move";
}

}  // namespace

void hover(wxWindow* window, const wxPoint& at)
{
    // The cursor moves before the message is sent, so a handler that asks the system for the
    // position gets the same point.
    moveCursor(window->ClientToScreen(at));
    ::SendMessageW(hwndOf(window), WM_MOUSEMOVE, 0, pointParam(at));
    painttest::runPendingEvents();
}

void leave(wxWindow* window)
{
    // Screen coordinates; the point must be on the desktop and clear of the window under test.
    moveCursor(wxPoint(1000, 700));
    ::SendMessageW(hwndOf(window), WM_MOUSELEAVE, 0, 0);
    painttest::runPendingEvents();
}

// Does not move the cursor; call hover first where the control must be entered before it is
// pressed.
void pressLeft(wxWindow* window, const wxPoint& at)
{
    ::SendMessageW(hwndOf(window), WM_LBUTTONDOWN, MK_LBUTTON, pointParam(at));
    painttest::runPendingEvents();
}

void releaseLeft(wxWindow* window, const wxPoint& at)
{
    ::SendMessageW(hwndOf(window), WM_LBUTTONUP, 0, pointParam(at));
    painttest::runPendingEvents();
}

void click(wxWindow* window, const wxPoint& at)
{
    // A click first activates the window it lands in; activation coming between press and release would
    // take the button's capture and lose the click.
    ::SetActiveWindow(hwndOf(wxGetTopLevelParent(window)));
    // Lets everything that activation sets off finish before the button goes down.
    painttest::runPendingEvents();
    pressLeft(window, at);
    releaseLeft(window, at);
}

// Sent messages do not pass through the message loop's translation, so no WM_CHAR follows; use
// typeText for characters. The key-up parameter carries a repeat count of 1 and the two top bits
// that mark a held key being released.
void key(wxWindow* window, int virtualKey)
{
    ::SendMessageW(hwndOf(window), WM_KEYDOWN, virtualKey, 1);
    ::SendMessageW(hwndOf(window), WM_KEYUP, virtualKey, 0xC0000001);
    painttest::runPendingEvents();
}

// Sends one message per UTF-16 unit, so a character outside the basic plane arrives as two.
void typeText(wxWindow* window, const std::wstring& text)
{
    for (wchar_t c : text)
        ::SendMessageW(hwndOf(window), WM_CHAR, c, 1);
    painttest::runPendingEvents();
}

void repaint(painttest::TestTopWindow* top)
{
    painttest::runPendingEvents();
    top->flushDelayRefresh();
    // Runs whatever the painting itself has posted.
    painttest::runPendingEvents();
}

wxRect inkBox(const wxBitmap& buffer, const wxRect& area, const std::function<bool(const painttest::Pixel&)>& isInk)
{
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            if (!isInk(painttest::pixelAt(buffer, x, y)))
                continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    // No pixel matched, so the limits still hold their start values and cannot form a rectangle.
    if (left == INT_MAX)
        return wxRect();
    // Both corners count as inside: a single ink pixel gives a 1 by 1 rectangle.
    return wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

std::function<bool(const painttest::Pixel&)> differsFrom(const painttest::Pixel& background)
{
    // Background is copied into the closure, which outlives the reference passed in.
    return [background](const painttest::Pixel& pixel) { return !painttest::isNear(pixel, background, 24); };
}

wxRect rectInTop(wxWindow* window)
{
    return wxRect(getTopWindowOffset(window), window->GetClientSize());
}

// Compares only nearly opaque pixels, so a picture without any gives true.
bool bufferShows(const wxBitmap& buffer, const wxPoint& origin, const wxBitmap& picture, int tolerance)
{
    const wxImage image = picture.ConvertToImage();
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            const int alpha = image.HasAlpha() ? image.GetAlpha(x, y) : 255;
            if (alpha < 250)
                continue;  // edges blend with what lies beneath
            const painttest::Pixel expected =
                painttest::premultiplied(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y), alpha));
            if (!painttest::isNear(painttest::pixelAt(buffer, origin.x + x, origin.y + y), expected, tolerance))
                return false;
        }
    }
    return true;
}

}  // namespace controltest
