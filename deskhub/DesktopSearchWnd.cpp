/*
 * Runs a layered popup painted from pictures into a back buffer, with a list host and a query host
 * laid over it at fixed offsets. LoadSkin must come before CreateSearch, which takes the frame's
 * size from the background. Typed text reaches the list through one callback, and another moves
 * the focus to the list's first row. A mouse press either starts a drag, marked by grab, or
 * presses the close button, whose state carries over from press to move to release. Closing only
 * hides the window, so it can be shown again.
 */
#include "deskhub/DesktopSearchWnd.h"

#include <windowsx.h>

#include "deskhub/DeskExceptionGuard.h"
#include "deskhub/DeskResources.h"
#include "deskhub/ExitErrorCode.h"
#include "share/CErrLog.h"

namespace {

const wchar_t* const Source = L".\\DesktopSearchWnd";
const int CloseButtonMargin = 10;

// Turns an area of the frame into screen coordinates. With the frame at (400, 300), ListArea {11,
// 95, 387, 467} becomes {411, 395, 787, 767}.
RECT offset(const RECT& area, POINT by)
{
    return RECT{area.left + by.x, area.top + by.y, area.right + by.x, area.bottom + by.y};
}

}  // namespace

// Before C++17 these members need a definition outside the class, because PtInRect takes their
// addresses.
constexpr RECT CDesktopSearchWnd::ListArea;
constexpr RECT CDesktopSearchWnd::EditArea;
constexpr POINT CDesktopSearchWnd::FirstPlace;

CDesktopSearchWnd::CDesktopSearchWnd() : moveCursor(loadMoveCursor())
{
    windowClass.lpszClassName = L"TLX Desktop Search";
}

// The window goes while this class's members still exist, since DestroyWindow sends messages
// before it returns.
CDesktopSearchWnd::~CDesktopSearchWnd()
{
    if (hwnd)
        DestroyWindow(hwnd);
}

bool CDesktopSearchWnd::LoadSkin(const std::wstring& imageFolder)
{
    SetBackground((imageFolder + L"SearchMainWin.png").c_str());
    return background && closeButton.LoadStateImage(0, (imageFolder + L"DesktopSearchWndbtnCloseUp.png").c_str()) &&
           closeButton.LoadStateImage(1, (imageFolder + L"DesktopSearchWndbtnCloseHover.png").c_str()) &&
           closeButton.LoadStateImage(2, (imageFolder + L"DesktopSearchWndbtnCloseDown.png").c_str());
}

bool CDesktopSearchWnd::CreateSearch()
{
    if (!background)
        return false;
    const int width = static_cast<int>(background->GetWidth());
    const int height = static_cast<int>(background->GetHeight());
    // The buffer comes before the window: the sizing below leads to paint(), which draws nothing
    // without backGraphics.
    if (!RebuildBackBuffer(width, height, PixelFormat32bppPARGB)) {
        setExitErrorCode(111);
        return false;
    }
    if (!RegisterWindowClass())
        return false;
    // Made hidden and without a size. OnCreate fills hwnd during this call, so the steps below can
    // use the member.
    HWND created = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, windowClass.lpszClassName, L"",
                                   WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance, this);
    if (!created) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"CreateWindowExW");
        return false;
    }
    // Ten pixels in from the top right corner: a background 400 wide and a button 20 wide give x =
    // 370.
    closeButton.SetPosition(width - closeButton.GetWidth() - CloseButtonMargin, CloseButtonMargin);
    // Shown first and sized after, because OnWindowPosChanged paints only on a resize while shown.
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    SetWindowPos(hwnd, nullptr, FirstPlace.x, FirstPlace.y, width, height, SWP_NOZORDER);
    // Each host runs its show work as it is made: the list rebuilds the table, the query box empties itself.
    CDskSrchResListCtrl& results = list.Control();
    // The list host comes first, as the query box's callback runs its queries there; if it fails,
    // no query box is made.
    if (!list.CreateHost(hwnd, offset(ListArea, FirstPlace)) ||
        !input.CreateHost(
            hwnd, offset(EditArea, FirstPlace), [&results](const std::wstring& query) { results.RunQuery(query); },
            [&results] { results.FocusFirstRow(); }))
        return false;
    bringForward();
    return true;
}

void CDesktopSearchWnd::bringForward()
{
    SwitchToThisWindow(hwnd, TRUE);
    // The focus is set last, since activating the frame can put the focus on the frame itself.
    SetFocus(input.Edit());
}

void CDesktopSearchWnd::ShowAgain()
{
    ShowWindow(hwnd, SW_SHOW);
    bringForward();
}

void CDesktopSearchWnd::Toggle()
{
    // The window's real state decides, so a hide by the close button counts too.
    if (IsWindowVisible(hwnd))
        ShowWindow(hwnd, SW_HIDE);
    else
        ShowAgain();
}

void CDesktopSearchWnd::OnCreate(HWND window, LPARAM)
{
    hwnd = window;
    closeButton.owner = window;
}

void CDesktopSearchWnd::OnShowWindow(WPARAM wParam, LPARAM)
{
    // The list first, so its table is rebuilt before the emptied query box searches it.
    const int command = wParam ? SW_SHOWNA : SW_HIDE;
    // The hosts are placed in screen coordinates and follow the frame's visibility only through
    // this code. The first show, in CreateSearch, comes before they exist, hence the tests.
    if (list.GetHwnd())
        ShowWindow(list.GetHwnd(), command);
    if (input.GetHwnd())
        ShowWindow(input.GetHwnd(), command);
}

void CDesktopSearchWnd::paint()
{
    if (!backGraphics || !background)
        return;
    RECT client = {};
    GetClientRect(hwnd, &client);
    // Drawing blends with what the buffer holds, so without clearing, half-transparent pixels
    // would build up from one paint to the next.
    ClearRect(client);
    // The explicit size keeps the picture at its pixel size; without it GDI+ would scale by the
    // picture's resolution.
    backGraphics->DrawImage(background, 0, 0, static_cast<INT>(background->GetWidth()),
                            static_cast<INT>(background->GetHeight()));
    closeButton.Draw(*backGraphics);
    PushBuffer();
}

// Restores only the piece of background under the button before drawing its new state. Source and
// target rectangles are the same, because the background lies at (0, 0).
void CDesktopSearchWnd::redrawCloseButton()
{
    if (!backGraphics || !background)
        return;
    const RECT r = closeButton.GetRect();
    ClearRect(r);
    backGraphics->DrawImage(background, Gdiplus::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top), r.left,
                            r.top, r.right - r.left, r.bottom - r.top, Gdiplus::UnitPixel);
    closeButton.Draw(*backGraphics);
    PushBuffer();
}

void CDesktopSearchWnd::OnWindowPosChanged(WPARAM, WINDOWPOS* position)
{
    if (!IsResizedWhileShown(position))
        return;
    // paint() returns nothing, so the lambda returns true to fit callGuarded; the result is not
    // used.
    callGuarded(Source, __LINE__, false, [this] {
        paint();
        return true;
    });
}

void CDesktopSearchWnd::OnKeyUp(WPARAM key, LPARAM)
{
    // Tab from the result list comes here through its host.
    if (CDskSrchInputEditCtrl::IsFocusKey(key))
        SetFocus(input.Edit());
}

HCURSOR CDesktopSearchWnd::CursorAt(POINT client) { return inMoveArea(client) ? moveCursor : nullptr; }

LRESULT CDesktopSearchWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_SETCURSOR carries no pointer position, so it is asked for. TRUE ends the handling, and
    // default processing cannot put another cursor back.
    if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT) {
        POINT point = {};
        GetCursorPos(&point);
        ScreenToClient(window, &point);
        if (HCURSOR cursor = CursorAt(point)) {
            SetCursor(cursor);
            return TRUE;
        }
    }
    return CLayeredWnd::WindowProc(window, message, wParam, lParam);
}

// What is neither query box, list nor close button drags the frame. PtInRect leaves out the right
// and bottom edges, so x = 386 is already outside EditArea.
bool CDesktopSearchWnd::inMoveArea(POINT client)
{
    return !PtInRect(&EditArea, client) && !PtInRect(&ListArea, client) && !closeButton.Contains(client);
}

// One batch moves all three windows together, so the hosts do not trail the frame. For (500, 200)
// the list goes to (511, 295) and the query box to (512, 264). A failed step returns null, after
// which the batch must not be ended.
void CDesktopSearchWnd::moveTo(POINT topLeft)
{
    const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    HDWP batch = BeginDeferWindowPos(3);
    if (batch)
        batch = DeferWindowPos(batch, list.GetHwnd(), nullptr, topLeft.x + ListArea.left, topLeft.y + ListArea.top, 0,
                               0, flags);
    if (batch)
        batch = DeferWindowPos(batch, input.GetHwnd(), nullptr, topLeft.x + EditArea.left, topLeft.y + EditArea.top,
                               0, 0, flags);
    if (batch)
        batch = DeferWindowPos(batch, hwnd, nullptr, topLeft.x, topLeft.y, 0, 0, flags);
    if (batch)
        EndDeferWindowPos(batch);
}

void CDesktopSearchWnd::OnLButtonDown(WPARAM, LPARAM lParam)
{
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (inMoveArea(point)) {
        RECT window = {};
        GetWindowRect(hwnd, &window);
        POINT screen = point;
        ClientToScreen(hwnd, &screen);
        // The pointer's distance from the frame's corner: pointer (450, 320) and frame (400, 300)
        // give (50, 20). The capture keeps moves coming when the pointer leaves the frame.
        grab = POINT{screen.x - window.left, screen.y - window.top};
        SetCapture(hwnd);
        return;
    }
    if (closeButton.Contains(point)) {
        closeButton.state = CImitateBtn::StateDown;
        redrawCloseButton();
    }
}

void CDesktopSearchWnd::OnMouseMove(WPARAM wParam, LPARAM lParam)
{
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // With grab (50, 20), a pointer at (550, 420) puts the corner at (500, 400). The comparison is
    // exact, so a held Shift or Ctrl pauses the drag.
    if (wParam == MK_LBUTTON && grab.x != -1) {
        POINT screen = point;
        ClientToScreen(hwnd, &screen);
        moveTo(POINT{screen.x - grab.x, screen.y - grab.y});
        return;
    }
    // A press that slides off the close button keeps it down, so coming back and releasing still
    // closes. Released out here, it returns to normal on the next move.
    if (wParam == MK_LBUTTON && inMoveArea(point))
        return;
    const bool inside = closeButton.Contains(point);
    if (inside && closeButton.state == CImitateBtn::StateNormal)
        closeButton.state = CImitateBtn::StateHover;
    else if (!inside && closeButton.state != CImitateBtn::StateNormal)
        closeButton.state = CImitateBtn::StateNormal;
    else
        return;
    redrawCloseButton();
}

void CDesktopSearchWnd::OnLButtonUp(WPARAM, LPARAM lParam)
{
    // A release that ends a drag is not treated as a click.
    if (grab.x != -1) {
        grab = POINT{-1, -1};
        ReleaseCapture();
        return;
    }
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Press and release must both fall on the button.
    if (closeButton.state == CImitateBtn::StateDown && closeButton.Contains(point)) {
        closeButton.state = CImitateBtn::StateHover;
        redrawCloseButton();
        ShowWindow(hwnd, SW_HIDE);
    }
}
