/*
 * Runs a small layered window that turns a mouse drag into resize steps for its widget. The press
 * captures the mouse and notes the cursor, each move passes on the distance since the last one,
 * and the release ends the drag. Alongside this the button's state picks the picture, and Redraw
 * paints it when the state changes or the window is shown or resized.
 */
#include "tilehost/CEmbedWebWidgetSizeBtn.h"

#include "tilehost/CLayeredWnd.h"
#include "tilehost/HostSkin.h"
#include "tilehost/qzIWidgetResize.h"

#include <gdiplus.h>
#include <windowsx.h>

namespace {
std::wstring gripPath(size_t index)
{
    const std::vector<std::wstring>& paths = hostSkin().gripImages;
    return index < paths.size() ? paths[index] : std::wstring();
}

void setSizingCursor()
{
    SetCursor(LoadCursorW(nullptr, IDC_SIZENWSE));
}
}  // namespace

CEmbedWebWidgetSizeBtn::CEmbedWebWidgetSizeBtn(qzIWidgetResize* resize, int mode)
    : m_resize(resize), m_mode(mode), m_button(gripPath(0), gripPath(1), gripPath(2))
{
    SetClassName(L"_TLX_Embed_Web_Widget_Size_Button_");
    m_windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    m_windowClass.hbrBackground = nullptr;
    // The button fills the whole window, so its rectangle also gives Create the window's size.
    m_button.placeAt(0, 0);
}

CEmbedWebWidgetSizeBtn::~CEmbedWebWidgetSizeBtn()
{
    FreePictures();
}

void CEmbedWebWidgetSizeBtn::FreePictures()
{
    delete m_surface;
    m_surface = nullptr;
    delete m_backBuffer;
    m_backBuffer = nullptr;
}

bool CEmbedWebWidgetSizeBtn::Create(HWND owner, int, int)
{
    const RECT& r = m_button.getRect();
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // Without a normal picture the rectangle is empty, and GDI+ makes no bitmap of size 0, hence
    // the minimum of 1.
    m_backBuffer = new Gdiplus::Bitmap(width > 0 ? width : 1, height > 0 ? height : 1, PixelFormat32bppARGB);
    if (m_backBuffer->GetLastStatus() != Gdiplus::Ok)
        return false;
    m_surface = Gdiplus::Graphics::FromImage(m_backBuffer);
    if (!m_surface || m_surface->GetLastStatus() != Gdiplus::Ok)
        return false;
    if (!RegisterWindowClass())
        return false;
    const RECT rect{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT + width, CW_USEDEFAULT + height};
    return CreateHidden(owner, L"", WS_EX_NOACTIVATE | WS_EX_LAYERED, WS_POPUP, rect) != nullptr;
}

void CEmbedWebWidgetSizeBtn::ShowAt(bool show, int x, int y)
{
    if (!m_hwnd)
        return;
    // Showing sends WM_WINDOWPOSCHANGED with SWP_SHOWWINDOW, which makes WndProc redraw. The move
    // after it keeps the size and the layered content, so it needs no redraw.
    ShowWindow(m_hwnd, show ? SW_SHOWNOACTIVATE : SW_HIDE);
    SetWindowPos(m_hwnd, nullptr, x, y, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
}

void CEmbedWebWidgetSizeBtn::Redraw()
{
    if (!m_surface)
        return;
    // The button is drawn with source over, so without clearing, the last state's picture would
    // show through its transparent parts.
    m_surface->Clear(Gdiplus::Color(0, 0, 0, 0));
    m_button.draw(*m_surface);
    CLayeredWnd::PushBitmap(m_hwnd, m_backBuffer,
                            SIZE{static_cast<LONG>(m_backBuffer->GetWidth()), static_cast<LONG>(m_backBuffer->GetHeight())},
                            255);
}

LRESULT CEmbedWebWidgetSizeBtn::WndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_WINDOWPOSCHANGED) {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        const bool sizeKept = pos && (pos->flags & SWP_NOSIZE) && !(pos->flags & SWP_SHOWWINDOW);
        if (pos && !sizeKept && !IsIconic(wnd) && IsWindowVisible(wnd))
            Redraw();
        // DefWindowProc would send WM_SIZE and WM_MOVE for this message; as it ends here, the grip
        // gets neither from it.
        return 0;
    }
    return CBaseWnd::WndProc(wnd, message, wParam, lParam);
}

void CEmbedWebWidgetSizeBtn::OnLButtonDown(WPARAM, LPARAM lParam)
{
    setSizingCursor();
    // With the capture, moves and the release still arrive when the cursor leaves the small grip.
    SetCapture(m_hwnd);
    m_dragging = true;
    // Kept in screen coordinates, because client coordinates would shift whenever the grip itself
    // moves during the drag.
    GetCursorPos(&m_last);
    if (m_resize)
        m_resize->storeScroll(true, nullptr);
    if (m_button.onPress(ClientToWindow(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})))
        Redraw();
}

void CEmbedWebWidgetSizeBtn::OnMouseMove(WPARAM, LPARAM lParam)
{
    setSizingCursor();
    if (m_dragging && m_resize) {
        POINT now;
        GetCursorPos(&now);
        const int dx = now.x - m_last.x;
        const int dy = now.y - m_last.y;
        // From (400, 300) to (410, 295) the step is 10, -5. Moving m_last on each time keeps a
        // distance from being counted twice.
        m_last = now;
        if (m_mode == TopLeft)
            m_resize->resizeTopLeft(dx, dy);
        else
            m_resize->resizeBottomRight(dx, dy);
    }
    if (m_button.onMouseMove(ClientToWindow(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})))
        Redraw();
}

void CEmbedWebWidgetSizeBtn::OnLButtonUp(WPARAM, LPARAM lParam)
{
    setSizingCursor();
    ReleaseCapture();
    m_dragging = false;
    if (m_button.onRelease(ClientToWindow(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})))
        Redraw();
}

void CEmbedWebWidgetSizeBtn::OnTimer(WPARAM wParam, LPARAM)
{
    if (wParam != TimerId || !IsVisible() || m_button.getState() == CEmbedImageButton::Normal)
        return;
    POINT cursor;
    GetCursorPos(&cursor);
    // Resets a button that the cursor left without a further mouse message. While the cursor is
    // still inside, onMouseMove changes nothing and there is no redraw.
    if (m_button.onMouseMove(ScreenToWindow(cursor)))
        Redraw();
}

void CEmbedWebWidgetSizeBtn::OnDestroy()
{
    CBaseWnd::OnDestroy();
    FreePictures();
}
