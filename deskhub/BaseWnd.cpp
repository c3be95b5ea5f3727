/*
 * Ties a window to a C++ object and turns its messages into calls of handler methods. The object
 * travels as the creation parameter, is stored in the window's user data at WM_NCCREATE and is
 * looked up there for each later message. That link is cut from either side: by WM_NCDESTROY when
 * the window goes first, by the destructor when the object does. Creation registers the window
 * class on first use.
 */
#include "deskhub/BaseWnd.h"

#include <exception>

#include "deskhub/DeskExceptionGuard.h"
#include "share/CErrLog.h"

namespace {
const wchar_t* const Source = L".\\BaseWnd";
}

CBaseWnd::CBaseWnd()
{
    windowClass = {};
    windowClass.cbSize = sizeof(WNDCLASSEXW);
    // CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK; without it a double click arrives as
    // two plain presses.
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    windowClass.lpfnWndProc = &CBaseWnd::StaticWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(5));
    windowClass.lpszClassName = L"TLX_Base_Window";
    windowClass.hIconSm = LoadIconW(nullptr, IDI_APPLICATION);
}

// The window itself is not destroyed here; once unlinked, its messages get default handling.
CBaseWnd::~CBaseWnd()
{
    // The window must not reach a freed object.
    if (hwnd && IsWindow(hwnd))
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
}

// DestroyWindow sends WM_DESTROY and WM_NCDESTROY before it returns, so hwnd is already null
// afterwards. It works only on the thread that created the window.
bool CBaseWnd::Destroy()
{
    DestroyWindow(hwnd);
    return true;
}

// A class name already registered for this module is reused as it stands, so the first object's
// style, cursor and brush apply to later windows of the same name. Other settings need another
// class name.
bool CBaseWnd::RegisterWindowClass()
{
    WNDCLASSEXW existing = {};
    existing.cbSize = sizeof(existing);
    if (GetClassInfoExW(windowClass.hInstance, windowClass.lpszClassName, &existing))
        return true;
    if (RegisterClassExW(&windowClass))
        return true;
    CErrLog::Write(Source, __LINE__, GetLastError(), L"RegisterClassExW");
    return false;
}

// The rectangle holds edges while CreateWindowExW takes sizes: left 100 and right 500 give a width
// of 400. The last two arguments are ignored.
bool CBaseWnd::Create(HWND parent, const wchar_t* title, DWORD exStyle, DWORD style, const RECT& rect, int, int)
{
    return RegisterWindowClass() && CreateShown(parent, title, exStyle, style, rect.left, rect.top,
                                                rect.right - rect.left, rect.bottom - rect.top, Source);
}

bool CBaseWnd::CreateShown(HWND parent, const wchar_t* title, DWORD exStyle, DWORD style, int x, int y, int width,
                           int height, const wchar_t* logSource)
{
    // Passing this lets WM_NCCREATE find the object. WM_CREATE is also handled inside this call,
    // so the object must be fully constructed before it.
    HWND created = CreateWindowExW(exStyle, windowClass.lpszClassName, title, style, x, y, width, height, parent,
                                   nullptr, windowClass.hInstance, this);
    if (!created) {
        CErrLog::Write(logSource, __LINE__, GetLastError(), L"CreateWindowExW");
        return false;
    }
    ShowWindow(created, SW_SHOWNORMAL);
    UpdateWindow(created);
    return true;
}

// A popup is placed in screen coordinates even when it has an owner. WS_CLIPCHILDREN keeps its own
// painting off the areas of its child windows.
bool CBaseWnd::CreatePopupHost(HWND owner, const RECT& screen, const wchar_t* logSource)
{
    return RegisterWindowClass() && CreateShown(owner, L"", 0, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, screen.left,
                                                screen.top, screen.right - screen.left, screen.bottom - screen.top,
                                                logSource);
}

LRESULT CALLBACK CBaseWnd::StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // hwnd is set here, before CreateWindowExW returns, so handlers that run during creation can
    // already use it.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* object = static_cast<CBaseWnd*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
        if (object)
            object->hwnd = window;
    }
    auto* object = reinterpret_cast<CBaseWnd*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE, when no object is
    // linked yet.
    if (!object)
        return DefWindowProcW(window, message, wParam, lParam);
    // This is the window's last message. Clearing both sides here lets the object outlive its
    // window, and WindowProc does not see the message.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        object->hwnd = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return handleGuarded(
        Source, __LINE__, [&] { return object->WindowProc(window, message, wParam, lParam); },
        [&] { return DefWindowProcW(window, message, wParam, lParam); });
}

// Messages that break out of the switch still get default handling after their handler; for
// WM_RBUTTONUP that is what produces WM_CONTEXTMENU. Those that return 0 end here, and for
// WM_CREATE the 0 lets creation go on.
LRESULT CBaseWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        OnCreate(window, lParam);
        return 0;
    case WM_DESTROY: OnDestroy(wParam, lParam); break;
    case WM_PAINT: OnPaint(window); break;
    case WM_SHOWWINDOW: OnShowWindow(wParam, lParam); break;
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging(wParam, lParam); break;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(wParam, reinterpret_cast<WINDOWPOS*>(lParam)); break;
    case WM_NCMOUSEMOVE: OnNcMouseMove(wParam, lParam); break;
    case WM_NCLBUTTONDOWN: OnNcLButtonDown(wParam, lParam); break;
    case WM_NCLBUTTONUP: OnNcLButtonUp(wParam, lParam); break;
    case WM_KEYUP:
        OnKeyUp(wParam, lParam);
        return 0;
    case WM_COMMAND: OnCommand(wParam, lParam); break;
    case WM_TIMER:
        OnTimer(wParam, lParam);
        return 0;
    case WM_MOUSEMOVE: OnMouseMove(wParam, lParam); break;
    case WM_LBUTTONDOWN: OnLButtonDown(wParam, lParam); break;
    case WM_LBUTTONUP: OnLButtonUp(wParam, lParam); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(wParam, lParam); break;
    case WM_RBUTTONUP: OnRButtonUp(wParam, lParam); break;
    case WM_NCMOUSELEAVE: OnNcMouseLeave(wParam, lParam); break;
    case WM_MOUSELEAVE: OnMouseLeave(wParam, lParam); break;
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Asks for a WM_TIMER about every 100 ms, roughly ten a second at most.
void CBaseWnd::OnCreate(HWND window, LPARAM) { timerId = SetTimer(window, BaseTimerId, 100, nullptr); }

// BeginPaint marks the area as painted and has the background erased where needed, so nothing else
// is drawn here.
void CBaseWnd::OnPaint(HWND window)
{
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
}

// hwnd is still valid at WM_DESTROY, since it is cleared only at the later WM_NCDESTROY.
void CBaseWnd::OnDestroy(WPARAM, LPARAM) { KillTimer(hwnd, BaseTimerId); }
