/*
 * Hosts the search's result list in an owned popup. The list is created as the host handles its
 * own creation, so CreateHost succeeds only when both windows exist. Afterwards WindowProc gives
 * the list first call on notifications and item drawing, and the base class handles the rest.
 */
#include "deskhub/SearchListWnd.h"

#include "deskhub/DeskExceptionGuard.h"
#include "deskhub/DskSrchInputEditCtrl.h"

namespace {

const wchar_t* const Source = L".\\SearchListWnd";

}  // namespace

CSearchListWnd::CSearchListWnd() { windowClass.lpszClassName = L"TLX List Ctrl Wnd"; }

CSearchListWnd::~CSearchListWnd()
{
    if (hwnd)
        DestroyWindow(hwnd);
}

bool CSearchListWnd::CreateHost(HWND owner, const RECT& screen)
{
    return CreatePopupHost(owner, screen, Source) && control.GetHwnd();
}

void CSearchListWnd::OnCreate(HWND window, LPARAM) { control.Create(window); }

void CSearchListWnd::OnShowWindow(WPARAM wParam, LPARAM)
{
    // wParam is nonzero when the window is being shown; hiding leaves the entries alone.
    if (wParam)
        control.Rebuild();
}

void CSearchListWnd::OnKeyUp(WPARAM key, LPARAM lParam)
{
    if (CDskSrchInputEditCtrl::IsFocusKey(key))
        if (HWND frame = GetWindow(hwnd, GW_OWNER))
            PostMessageW(frame, WM_KEYUP, key, lParam);
}

LRESULT CSearchListWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY)
        return callGuarded(Source, __LINE__, LRESULT(0),
                           [&] { return control.OnNotify(reinterpret_cast<NMHDR*>(lParam)); });
    // An item the list does not draw falls through to the base class.
    if (message == WM_DRAWITEM &&
        callGuarded(Source, __LINE__, false,
                    [&] { return control.DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); }))
        return TRUE;
    return CBaseWnd::WindowProc(window, message, wParam, lParam);
}
