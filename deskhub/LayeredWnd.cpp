/*
 * Shows a window with per-pixel alpha whose content is composed in memory. The background must be
 * set before Create, which takes the window's size from it. When the window is shown or resized,
 * OnWindowPosChanged makes a new back buffer, draws the background into it and pushes it. Later
 * changes to the buffer, such as ClearRect, reach the screen only with PushBuffer. PushBitmap does
 * the transfer through a 32-bit DIB section and UpdateLayeredWindow.
 */
#include "deskhub/LayeredWnd.h"

#include "deskhub/SystemMetrics.h"
#include "share/CErrLog.h"

namespace {
const wchar_t* const Source = L".\\LayeredWnd";
}

CLayeredWnd::CLayeredWnd() { windowClass.lpszClassName = L"TLX Base Layered Window"; }

CLayeredWnd::~CLayeredWnd() { ReleaseBuffers(); }

LRESULT CLayeredWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // No WM_SIZE or WM_MOVE follows: the buffer is the window's only content.
    if (message == WM_WINDOWPOSCHANGED) {
        OnWindowPosChanged(wParam, reinterpret_cast<WINDOWPOS*>(lParam));
        return 0;
    }
    return CBaseWnd::WindowProc(window, message, wParam, lParam);
}

bool CLayeredWnd::Create(HWND parent, const wchar_t* title, DWORD exStyle, DWORD style, const RECT& position, int,
                         int)
{
    // Only the left and top of position count: a 200 x 100 picture gives a window of 200 x 105.
    return background && RegisterWindowClass() &&
           CreateShown(parent, title, exStyle | WS_EX_LAYERED, style, position.left, position.top,
                       static_cast<int>(background->GetWidth()), static_cast<int>(background->GetHeight()) + 5,
                       Source);
}

void CLayeredWnd::SetBackground(const wchar_t* path)
{
    if (!path || !*path)
        return;
    // This drops the back buffer too, so PushBuffer returns 0 until the next showing or resize
    // rebuilds it.
    ReleaseBuffers();
    Gdiplus::Bitmap* loaded = Gdiplus::Bitmap::FromFile(path);
    if (!loaded || loaded->GetLastStatus() != Gdiplus::Ok) {
        delete loaded;
        CErrLog::Write(Source, __LINE__, L"code: 109 The background picture could not be loaded: " + std::wstring(path));
        return;
    }
    background = loaded;
}

void CLayeredWnd::ReleaseBackBuffer()
{
    // The graphics object draws into the bitmap, so it has to go before it.
    delete backGraphics;
    backGraphics = nullptr;
    delete backBuffer;
    backBuffer = nullptr;
}

void CLayeredWnd::ReleaseBuffers()
{
    // Pointers are nulled as they are freed, so OnDestroy and the destructor can both run this.
    ReleaseBackBuffer();
    delete background;
    background = nullptr;
}

bool CLayeredWnd::RebuildBackBuffer(int width, int height, Gdiplus::PixelFormat format)
{
    ReleaseBackBuffer();
    backBuffer = new Gdiplus::Bitmap(width, height, format);
    // When the bitmap is bad, backGraphics is still null from the release above, and the next
    // check catches both failures.
    if (backBuffer->GetLastStatus() == Gdiplus::Ok)
        backGraphics = Gdiplus::Graphics::FromImage(backBuffer);
    if (!backGraphics || backGraphics->GetLastStatus() != Gdiplus::Ok) {
        ReleaseBackBuffer();
        return false;
    }
    backGraphics->SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    // Pixel units at scale 1 make drawing coordinates equal buffer pixels whatever the resolution.
    backGraphics->SetPageUnit(Gdiplus::UnitPixel);
    backGraphics->SetPageScale(1.0f);
    return true;
}

void CLayeredWnd::OnWindowPosChanged(WPARAM, WINDOWPOS* position)
{
    if (!position)
        return;
    // A plain move or a change of z-order needs no repaint, as the system keeps a layered window's
    // content. A showing passes even with SWP_NOSIZE, because there may be no buffer yet.
    if ((position->flags & SWP_NOSIZE) && !(position->flags & SWP_SHOWWINDOW))
        return;
    if (IsIconic(hwnd) || !IsWindowVisible(hwnd))
        return;
    if (!RebuildBackBuffer(position->cx, position->cy, PixelFormat32bppARGB)) {
        CErrLog::Write(Source, __LINE__, L"code: 109 The back buffer could not be made.");
        PostMessageW(hwnd, WM_DESTROY, 0, 0);
        return;
    }
    // The picture is drawn unscaled, so whatever part of the buffer it does not cover, such as the
    // five rows Create adds, stays transparent.
    if (background)
        backGraphics->DrawImage(background, 0, 0, static_cast<INT>(background->GetWidth()),
                                static_cast<INT>(background->GetHeight()));
    PushBuffer();
}

bool CLayeredWnd::IsResizedWhileShown(const WINDOWPOS* position) const
{
    // The mask needs both flags clear: SWP_NOSIZE would mean no new size, SWP_SHOWWINDOW that the
    // window is only now being shown.
    return position && !(position->flags & (SWP_NOSIZE | SWP_SHOWWINDOW)) && !IsIconic(hwnd) && IsWindowVisible(hwnd);
}

void CLayeredWnd::OnDestroy(WPARAM wParam, LPARAM lParam)
{
    CBaseWnd::OnDestroy(wParam, lParam);
    ReleaseBuffers();
}

int CLayeredWnd::GetCaptionHeight() { return getCaptionHeight(true); }

BYTE CLayeredWnd::GetAlpha() { return 255; }

void CLayeredWnd::ClearRect(const RECT& rect)
{
    if (!backBuffer)
        return;
    const int width = static_cast<int>(backBuffer->GetWidth());
    const int height = static_cast<int>(backBuffer->GetHeight());
    // The rectangle is clipped to the buffer: at a width of 100, left -5 and right 120 clear
    // columns 0 to 99. SetPixel replaces the pixel, whereas a transparent fill through
    // backGraphics would blend source-over and change nothing.
    for (int y = std::max<int>(0, rect.top); y < std::min<int>(height, rect.bottom); ++y)
        for (int x = std::max<int>(0, rect.left); x < std::min<int>(width, rect.right); ++x)
            backBuffer->SetPixel(x, y, Gdiplus::Color(0, 0, 0, 0));
}

BOOL CLayeredWnd::PushBitmap(Gdiplus::Bitmap* source, const POINT& position, const SIZE& size, BYTE alpha)
{
    HDC windowDc = GetWindowDC(hwnd);
    if (!windowDc) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"GetWindowDC");
        return 0;
    }
    BOOL pushed = 0;
    HDC memoryDc = CreateCompatibleDC(windowDc);
    if (!memoryDc) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"CreateCompatibleDC");
        ReleaseDC(hwnd, windowDc);
        return 0;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(memoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"CreateDIBSection");
    } else {
        HGDIOBJ previous = SelectObject(memoryDc, dib);
        {
            // Drawn straight into the section's bits as premultiplied ARGB, the form UpdateLayeredWindow blends;
            // the rows are bottom-up, so the picture starts at the last row.
            const INT stride = size.cx * 4;
            // For a 10 x 4 picture the stride is 40, so the top row starts at byte 120 and the
            // negative stride walks back to the bottom row at 0.
            BYTE* lastRow = static_cast<BYTE*>(bits) + static_cast<size_t>(stride) * (size.cy - 1);
            // The inner scope destroys the graphics object and its bitmap, which finishes the
            // drawing, before the bits are pushed and the section deleted.
            Gdiplus::Bitmap target(size.cx, size.cy, -stride, PixelFormat32bppPARGB, lastRow);
            Gdiplus::Graphics graphics(&target);
            // Source copy carries the alpha values over as they are instead of blending them with
            // the section's content.
            graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
            graphics.DrawImage(source, Gdiplus::Rect(0, 0, size.cx, size.cy), 0, 0, size.cx, size.cy,
                               Gdiplus::UnitPixel);
        }
        POINT sourceOrigin = {0, 0};
        POINT destination = position;
        SIZE pushedSize = size;
        // The constant alpha scales the whole picture on top of its per-pixel alpha; 255 leaves
        // the latter unchanged.
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
        // This call also moves and resizes the window to destination and pushedSize.
        pushed = UpdateLayeredWindow(hwnd, windowDc, &destination, &pushedSize, memoryDc, &sourceOrigin, 0, &blend,
                                     ULW_ALPHA);
        GdiFlush();
        // A bitmap cannot be deleted while it is selected into a DC, so the previous one goes back
        // first.
        SelectObject(memoryDc, previous);
        DeleteObject(dib);
    }
    DeleteDC(memoryDc);
    ReleaseDC(hwnd, windowDc);
    return pushed;
}

BOOL CLayeredWnd::PushBuffer()
{
    if (!hwnd || !backBuffer || !backGraphics || !IsWindowVisible(hwnd))
        return 0;
    RECT rect;
    GetWindowRect(hwnd, &rect);
    // The window's present place and size are passed, so the push changes only the content.
    return PushBitmap(backBuffer, POINT{rect.left, rect.top}, SIZE{rect.right - rect.left, rect.bottom - rect.top},
                      GetAlpha());
}

BOOL CLayeredWnd::PushBackground(int x, int y, int width, int height)
{
    if (!hwnd || !background || !IsWindowVisible(hwnd))
        return 0;
    (void)width;
    (void)height;
    // The requested width and height have no effect: the window moves to (x, y) and takes the
    // picture's own size, at full alpha whatever GetAlpha returns.
    return PushBitmap(background, POINT{x, y},
                      SIZE{static_cast<LONG>(background->GetWidth()), static_cast<LONG>(background->GetHeight())}, 255);
}
