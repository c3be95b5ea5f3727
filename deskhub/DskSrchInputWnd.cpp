/*
 * Hosts the edit control a query is typed into and turns its messages into two callbacks.
 * CreateHost stores them and creates the popup, and OnCreate puts the edit control in it and
 * subclasses it, so that released focus keys arrive here as WM_KEYUP. Each EN_CHANGE hands the
 * whole text to the query callback.
 */
#include "deskhub/DskSrchInputWnd.h"

#include <commctrl.h>

#include "deskhub/DeskExceptionGuard.h"
#include "share/CErrLog.h"

namespace {

const wchar_t* const Source = L".\\DskSrchInputWnd";

}  // namespace

CDskSrchInputWnd::CDskSrchInputWnd() { windowClass.lpszClassName = L"TLX Edit Ctrl Wnd"; }

CDskSrchInputWnd::~CDskSrchInputWnd()
{
    if (hwnd)
        DestroyWindow(hwnd);
}

bool CDskSrchInputWnd::CreateHost(HWND owner, const RECT& screen, std::function<void(const std::wstring&)> onQuery,
                                  std::function<void()> onFocusKey)
{
    // Stored before the window is created, so they are in place for its first messages.
    queryChanged = std::move(onQuery);
    focusKeyReleased = std::move(onFocusKey);
    return CreatePopupHost(owner, screen, Source) && edit;
}

void CDskSrchInputWnd::OnCreate(HWND window, LPARAM)
{
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    RECT client = {};
    GetClientRect(window, &client);
    edit = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, client.right, client.bottom,
                           window, nullptr, windowClass.hInstance, nullptr);
    if (!edit) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"CreateWindowExW");
        return;
    }
    // Matches the buffer in Text: 1023 characters and the terminating null fill its 1024 elements.
    SendMessageW(edit, EM_LIMITTEXT, MaxQueryLength, 0);
    editCtrl.Attach(edit, window);
}

void CDskSrchInputWnd::OnKeyUp(WPARAM key, LPARAM)
{
    if (CDskSrchInputEditCtrl::IsFocusKey(key) && focusKeyReleased)
        focusKeyReleased();
}

std::wstring CDskSrchInputWnd::Text() const
{
    wchar_t text[MaxQueryLength + 1] = {};
    if (edit)
        GetWindowTextW(edit, text, MaxQueryLength + 1);
    return text;
}

void CDskSrchInputWnd::OnShowWindow(WPARAM, LPARAM)
{
    // Emptied on show and on hide: the search starts again from everything.
    if (edit)
        SetWindowTextW(edit, L"");
}

LRESULT CDskSrchInputWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && reinterpret_cast<HWND>(lParam) == edit && HIWORD(wParam) == EN_CHANGE) {
        // A single-line edit control also reports SetWindowTextW as a change, so the emptying in
        // OnShowWindow runs the query callback with an empty text.
        callGuarded(Source, __LINE__, false, [this] {
            if (queryChanged)
                queryChanged(Text());
            return true;
        });
        return 0;
    }
    return CBaseWnd::WindowProc(window, message, wParam, lParam);
}
