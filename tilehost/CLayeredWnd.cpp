/*
 * Keeps a window's content in a 32-bit bitmap and hands it to the system as a layered window. A
 * size change or a show rebuilds the bitmap, draws the background into it and calls UpdateLayered,
 * which passes it to PushBitmap. PushBitmap uses no members, so windows with a back buffer of
 * their own can call it too. The background outlives each rebuild, and FreePictures drops all the
 * pictures together.
 */
#include "tilehost/CLayeredWnd.h"
#include "tilehost/HostPictures.h"

#include <algorithm>
#include <gdiplus.h>

namespace {
// The size the non-client metrics are asked with, whatever the structure's size on this system.
const UINT kNonClientMetricsSize = 500;

int readCaptionHeight()
{
    // A buffer larger than every version of the structure, so the fixed size cannot overrun it.
    BYTE buffer[kNonClientMetricsSize] = {};
    auto* metrics = reinterpret_cast<NONCLIENTMETRICSW*>(buffer);
    metrics->cbSize = kNonClientMetricsSize;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, kNonClientMetricsSize, metrics, 0))
        return 0;
    return metrics->iCaptionHeight;
}

void applySurfaceSettings(Gdiplus::Graphics& surface)
{
    surface.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    // One unit is one pixel, so coordinates do not depend on the bitmap's resolution.
    surface.SetPageUnit(Gdiplus::UnitPixel);
    surface.SetPageScale(1.0f);
}
}  // namespace

CLayeredWnd::CLayeredWnd(const wchar_t* backgroundPath)
{
    SetClassName(L"_TLX_Base_Layered_Window_Class_Name_");
    m_captionHeight = readCaptionHeight();
    SetBackground(backgroundPath);
}

CLayeredWnd::~CLayeredWnd()
{
    FreePictures();
}

void CLayeredWnd::FreePictures()
{
    delete m_surface;
    m_surface = nullptr;
    delete m_backBuffer;
    m_backBuffer = nullptr;
    delete m_background;
    m_background = nullptr;
}

void CLayeredWnd::SetBackground(const wchar_t* path)
{
    if (!path)
        return;
    // The back buffer goes as well and nothing is redrawn here: UpdateLayered returns 0 until the
    // next show or size change rebuilds it.
    FreePictures();
    m_background = loadPicture(path);
}

LRESULT CLayeredWnd::WndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_WINDOWPOSCHANGED) {
        OnWindowPosChanged(wParam, lParam);
        return 0;
    }
    return CBaseWnd::WndProc(wnd, message, wParam, lParam);
}

// On failure m_surface is null although m_backBuffer may still be set, so users of the buffer must
// check both. The old surface is deleted before the bitmap it draws on, and a side of 0 is raised
// to 1.
bool CLayeredWnd::RebuildBackBuffer(int width, int height)
{
    delete m_surface;
    m_surface = nullptr;
    delete m_backBuffer;
    m_backBuffer = new Gdiplus::Bitmap(std::max(width, 1), std::max(height, 1), PixelFormat32bppARGB);
    if (m_backBuffer->GetLastStatus() == Gdiplus::Ok)
        m_surface = Gdiplus::Graphics::FromImage(m_backBuffer);
    if (m_surface && m_surface->GetLastStatus() != Gdiplus::Ok) {
        delete m_surface;
        m_surface = nullptr;
    }
    return m_surface != nullptr;
}

void CLayeredWnd::OnWindowPosChanged(WPARAM, LPARAM lParam)
{
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    if (!pos || !m_hwnd)
        return;
    const bool sizeKept = (pos->flags & SWP_NOSIZE) != 0;
    const bool showing = (pos->flags & SWP_SHOWWINDOW) != 0;
    // A pure move is skipped because the system keeps a layered window's content; a show is
    // handled even at an unchanged size.
    if ((sizeKept && !showing) || IsIconic(m_hwnd) || !IsWindowVisible(m_hwnd))
        return;
    SIZE size = GetSize();
    if (!RebuildBackBuffer(size.cx, size.cy)) {
        Post(WM_DESTROY, 0, 0);
        return;
    }
    applySurfaceSettings(*m_surface);
    if (Gdiplus::Bitmap* background = GetBackgroundPicture()) {
        const int w = static_cast<int>(background->GetWidth());
        const int h = static_cast<int>(background->GetHeight());
        // Drawn pixel for pixel from the top-left, never stretched: a 200 wide picture in a 300
        // wide window leaves the right 100 columns transparent.
        m_surface->DrawImage(background, Gdiplus::Rect(0, 0, w, h), 0, 0, w, h, Gdiplus::UnitPixel);
    }
    UpdateLayered();
}

BOOL CLayeredWnd::UpdateLayered()
{
    if (!m_hwnd || !m_backBuffer || !m_surface)
        return 0;
    const RECT rect = GetScreenRect();
    return PushBitmap(m_hwnd, m_backBuffer, SIZE{rect.right - rect.left, rect.bottom - rect.top}, GetAlpha());
}

// Works on a temporary DIB section, and everything made here is released before returning. A
// failure to get the memory DC or the DIB gives 0 and still passes through the cleanup.
BOOL CLayeredWnd::PushBitmap(HWND wnd, Gdiplus::Bitmap* picture, SIZE size, BYTE alpha)
{
    if (!wnd || !picture || !IsWindowVisible(wnd))
        return 0;
    HDC windowDC = GetWindowDC(wnd);
    if (!windowDC)
        return 0;
    RECT rect = {};
    GetWindowRect(wnd, &rect);
    HDC memoryDC = CreateCompatibleDC(windowDC);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = size.cy;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = memoryDC ? CreateDIBSection(memoryDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    BOOL result = 0;
    if (dib) {
        HGDIOBJ old = SelectObject(memoryDC, dib);
        {
            // The inner block destroys the graphics object, and so finishes its drawing, before
            // UpdateLayeredWindow reads the DIB.
            Gdiplus::Graphics target(memoryDC);
            target.DrawImage(picture, Gdiplus::Rect(0, 0, size.cx, size.cy), 0, 0, size.cx, size.cy,
                             Gdiplus::UnitPixel);
        }
        // The window's current corner is passed, so the push does not move it; size, however, also
        // becomes the window's size.
        POINT destination{rect.left, rect.top};
        POINT source{0, 0};
        // The constant alpha scales each pixel's own: 255 keeps a pixel of 128 at 128, while 128
        // brings it to about 64.
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
        result = UpdateLayeredWindow(wnd, windowDC, &destination, &size, memoryDC, &source, 0, &blend, ULW_ALPHA);
        GdiFlush();
        // A bitmap cannot be deleted while selected into a DC, so the old one is put back first.
        SelectObject(memoryDC, old);
        DeleteObject(dib);
    }
    if (memoryDC)
        DeleteDC(memoryDC);
    ReleaseDC(wnd, windowDC);
    return result;
}

void CLayeredWnd::OnDestroy()
{
    CBaseWnd::OnDestroy();
    // FreePictures leaves null pointers, so the destructor's later call frees nothing twice.
    FreePictures();
}
