/*
 * Ties a Win32 window to a C++ object. CreateHidden passes the object to CreateWindowExW, and
 * StaticWndProc stores it in the window's extra bytes at WM_NCCREATE. Later messages find it there
 * and go through WndProc to Dispatch, which calls the matching handler. m_hwnd is set at
 * WM_NCCREATE and cleared once WM_NCDESTROY has been handled, so the other methods use it to tell
 * whether a window exists.
 */
#include "tilehost/CBaseWnd.h"

#include <wx/window.h>

#include <exception>

namespace {
// Shared by all window objects; while it is null, faults are dropped silently.
CBaseWnd::FaultHandler g_faultHandler = nullptr;
const int kObjectSlot = 0;
// Must hold at least a pointer, since the object's address sits at offset 0: 4 bytes in a 32-bit
// build, 8 in a 64-bit one.
const int kWindowExtraBytes = 12;
}  // namespace

CBaseWnd::CBaseWnd()
{
    ZeroMemory(&m_windowClass, sizeof(m_windowClass));
    m_windowClass.cbSize = sizeof(WNDCLASSEXW);
    m_windowClass.style = CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    m_windowClass.lpfnWndProc = &CBaseWnd::StaticWndProc;
    m_windowClass.hInstance = GetModuleHandleW(nullptr);
    m_windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    m_windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(5));
    m_windowClass.lpszClassName = L"TLX_Base_Window";
    m_windowClass.hIconSm = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
}

CBaseWnd::~CBaseWnd()
{
    if (m_bridge) {
        // Cleared first, so wx never destroys our window.
        m_bridge->SetHWND(0);
        delete m_bridge;
    }
    // If the window outlives the object, its later messages then go to DefWindowProcW instead of a
    // deleted object.
    if (m_hwnd && IsWindow(m_hwnd))
        SetWindowLongPtrW(m_hwnd, kObjectSlot, 0);
}

int CBaseWnd::Destroy()
{
    // DestroyWindow sends WM_DESTROY and WM_NCDESTROY before it returns, and their handlers need
    // the object, so the delete comes last. The object must come from new and must not be touched
    // afterwards.
    if (m_hwnd)
        DestroyWindow(m_hwnd);
    delete this;
    return 1;
}

bool CBaseWnd::RegisterWindowClass()
{
    WNDCLASSEXW existing = {};
    existing.cbSize = sizeof(existing);
    // A later object with the same class name reuses the first registration, including its style
    // and icon.
    if (GetClassInfoExW(m_windowClass.hInstance, m_windowClass.lpszClassName, &existing))
        return true;
    m_windowClass.cbWndExtra = kWindowExtraBytes;
    return RegisterClassExW(&m_windowClass) != 0;
}

HWND CBaseWnd::CreateHidden(HWND parent, const wchar_t* title, DWORD exStyle, DWORD style, const RECT& rect)
{
    RegisterWindowClass();
    // The size comes from the edges: left 10 and right 110 give a width of 100. The creation
    // handlers run before this call returns.
    return CreateWindowExW(exStyle, m_windowClass.lpszClassName, title, style, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                           m_windowClass.hInstance, this);
}

int CBaseWnd::Create(HWND parent, const wchar_t* title, DWORD exStyle, DWORD style, const RECT& rect)
{
    HWND wnd = CreateHidden(parent, title, exStyle, style, rect);
    if (wnd) {
        ShowWindow(wnd, SW_SHOWNORMAL);
        UpdateWindow(wnd);
    }
    return 1;
}

void CBaseWnd::SetFaultHandler(FaultHandler handler)
{
    g_faultHandler = handler;
}

// Runs inside the catch blocks of StaticWndProc, so the handler must not throw, and it must copy
// the text if it wants to keep it.
void CBaseWnd::ReportFault(const char* what)
{
    if (g_faultHandler)
        g_faultHandler(what);
}

LRESULT CALLBACK CBaseWnd::StaticWndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<CBaseWnd*>(create->lpCreateParams);
        SetWindowLongPtrW(wnd, kObjectSlot, reinterpret_cast<LONG_PTR>(self));
        if (self)
            self->m_hwnd = wnd;
    }
    auto* self = reinterpret_cast<CBaseWnd*>(GetWindowLongPtrW(wnd, kObjectSlot));
    // Messages such as WM_GETMINMAXINFO can arrive before WM_NCCREATE, while the slot is still
    // zero.
    if (!self)
        return DefWindowProcW(wnd, message, wParam, lParam);
    // No C++ exception may cross the system's frames below us.
    try {
        LRESULT result = self->WndProc(wnd, message, wParam, lParam);
        // Done after WndProc, so the handler of the last message can still use m_hwnd.
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(wnd, kObjectSlot, 0);
            self->m_hwnd = nullptr;
        }
        return result;
    } catch (const std::exception& e) {
        ReportFault(e.what());
    } catch (...) {
        ReportFault("unknown exception");
    }
    return 0;
}

LRESULT CBaseWnd::WndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Dispatch(wnd, message, wParam, lParam);
}

// WM_CREATE and WM_TIMER end here with 0. Other messages go on to DefWindowProcW after their
// handler, so a handler called here cannot hold back the default action.
LRESULT CBaseWnd::Dispatch(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        OnCreate(wnd, reinterpret_cast<CREATESTRUCTW*>(lParam));
        return 0;
    case WM_TIMER:
        OnTimer(wParam, lParam);
        return 0;
    case WM_DESTROY: OnDestroy(); break;
    case WM_PAINT: OnPaint(wnd); break;
    case WM_SHOWWINDOW: OnShowWindow(wParam, lParam); break;
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging(wParam, lParam); break;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(wParam, lParam); break;
    case WM_NCACTIVATE: OnNcActivate(wParam, lParam); break;
    case WM_NCMOUSEMOVE: OnNcMouseMove(wParam, lParam); break;
    case WM_NCLBUTTONDOWN: OnNcLButtonDown(wParam, lParam); break;
    case WM_NCLBUTTONUP: OnNcLButtonUp(wParam, lParam); break;
    case WM_COMMAND: OnCommand(wParam, lParam); break;
    case WM_MOUSEMOVE: OnMouseMove(wParam, lParam); break;
    case WM_LBUTTONDOWN: OnLButtonDown(wParam, lParam); break;
    case WM_LBUTTONUP: OnLButtonUp(wParam, lParam); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(wParam, lParam); break;
    case WM_RBUTTONUP: OnRButtonUp(wParam, lParam); break;
    case WM_NCMOUSELEAVE: OnNcMouseLeave(wParam, lParam); break;
    case WM_MOUSELEAVE: OnMouseLeave(wParam, lParam); break;
    default: break;
    }
    return DefWindowProcW(wnd, message, wParam, lParam);
}

void CBaseWnd::OnCreate(HWND wnd, CREATESTRUCTW*)
{
    // With no callback given, ticks arrive as WM_TIMER and reach OnTimer. An override that skips
    // this base version gets no timer.
    m_timer = SetTimer(wnd, TimerId, TimerPeriodMs, nullptr);
}

void CBaseWnd::OnPaint(HWND wnd)
{
    PAINTSTRUCT paint;
    // The pair validates the update region, so DefWindowProcW, called next by Dispatch, finds
    // nothing left to paint.
    BeginPaint(wnd, &paint);
    EndPaint(wnd, &paint);
}

void CBaseWnd::OnDestroy()
{
    if (m_hwnd)
        KillTimer(m_hwnd, TimerId);
}

RECT CBaseWnd::GetScreenRect() const
{
    RECT rect = {};
    if (m_hwnd)
        GetWindowRect(m_hwnd, &rect);
    return rect;
}

RECT CBaseWnd::GetClientArea() const
{
    RECT rect = {};
    if (m_hwnd)
        GetClientRect(m_hwnd, &rect);
    return rect;
}

SIZE CBaseWnd::GetSize() const
{
    RECT rect = GetScreenRect();
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

bool CBaseWnd::IsVisible() const
{
    return m_hwnd && IsWindowVisible(m_hwnd) == 1;
}

BOOL CBaseWnd::Post(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // Only queues the message; the handler runs later, from the message loop.
    return PostMessageW(m_hwnd, message, wParam, lParam);
}

// With the window at (100, 100) and its client area starting at (108, 131), client point (10, 10)
// is (118, 141) on screen and (18, 41) in the window.
POINT CBaseWnd::ClientToWindow(POINT client) const
{
    POINT screen = client;
    ClientToScreen(m_hwnd, &screen);
    return ScreenToWindow(screen);
}

POINT CBaseWnd::ScreenToWindow(POINT screen) const
{
    // Without a window the rectangle is all zeros and the point comes back unchanged.
    RECT rect = GetScreenRect();
    return POINT{screen.x - rect.left, screen.y - rect.top};
}

// The bridge is made on the first call and takes the handle as it is then, so call this after the
// window exists. It stays owned by this object, and callers must not delete it.
wxWindow* CBaseWnd::GetBridgeWindow()
{
    if (!m_bridge) {
        m_bridge = new wxWindow();
        m_bridge->SetHWND(reinterpret_cast<WXHWND>(m_hwnd));
    }
    return m_bridge;
}
