/*
 * Wraps a common-controls tooltip window and manages its tools by owner window and id. Create
 * subclasses the control and stores the object in its user data, which is how the static window
 * procedure finds the way back to the original one. The tool functions are plain messages to the
 * tooltip handle they are given. When the window is destroyed, its tools are removed first.
 */
#include "deskhub/ToolTip.h"

#include <commctrl.h>

#include <vector>

#include "deskhub/DeskExceptionGuard.h"
#include "share/CErrLog.h"

namespace {

const wchar_t* const Source = L".\\ToolTip";

// The size every version of the common controls accepts.
TOOLINFOW toolInfo(HWND owner, UINT_PTR toolId)
{
    TOOLINFOW info = {};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = owner;
    info.uId = toolId;
    return info;
}

}  // namespace

// If the window outlives this object, the original procedure is put back, so that later messages
// do not reach a freed object.
CToolTip::~CToolTip()
{
    if (hwnd && IsWindow(hwnd) && previousProc) {
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc));
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    }
    hwnd = nullptr;
    previousProc = nullptr;
}

bool CToolTip::Create(HWND parent, DWORD style, DWORD exStyle)
{
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
    if (!InitCommonControlsEx(&controls))
        return false;
    hwnd = CreateWindowExW(exStyle, TOOLTIPS_CLASSW, nullptr, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"CreateWindowExW");
        return false;
    }
    // Stored before the procedure is replaced, so that SubclassProc finds the object from its
    // first message on.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // A failed replacement is reported by a return of 0; clearing the error first means the logged
    // code comes from that call and not from an earlier one.
    SetLastError(0);
    previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CToolTip::SubclassProc)));
    if (!previousProc) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"SetWindowLongW");
        return false;
    }
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    return true;
}

LRESULT CALLBACK CToolTip::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return callGuarded(Source, __LINE__, static_cast<LRESULT>(0),
                       [&] { return HandleMessage(window, message, wParam, lParam); });
}

LRESULT CToolTip::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CToolTip*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    WNDPROC previous = self ? self->previousProc : nullptr;
    // The tools are deleted before the message is passed on, while the control can still answer
    // the messages this sends to it.
    if (message == WM_DESTROY)
        removeAllTools(window);
    if (!previous)
        return DefWindowProcW(window, message, wParam, lParam);
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

bool CToolTip::addTool(const RECT& rect, HWND tooltip, HWND owner, UINT_PTR toolId, const wchar_t* text)
{
    TOOLINFOW info = toolInfo(owner, toolId);
    // With this flag the control watches the owner's mouse messages itself, so the owner need not
    // relay them. The rectangle is in the owner's client coordinates.
    info.uFlags = TTF_SUBCLASS;
    info.rect = rect;
    info.hinst = GetModuleHandleW(nullptr);
    info.lpszText = const_cast<wchar_t*>(text);
    return SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

bool CToolTip::updateTool(const RECT& rect, HWND tooltip, HWND owner, UINT_PTR toolId, const wchar_t* text)
{
    TOOLINFOW info = toolInfo(owner, toolId);
    // Fetches the tool's present data first, so its flags survive the update. An unknown tool
    // gives false and is not added.
    if (!SendMessageW(tooltip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)))
        return false;
    info.rect = rect;
    info.lpszText = const_cast<wchar_t*>(text);
    SendMessageW(tooltip, TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info));
    return true;
}

void CToolTip::removeTool(HWND tooltip, HWND owner, UINT_PTR toolId)
{
    TOOLINFOW info = toolInfo(owner, toolId);
    SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

// -1 brings back the control's default display time.
void CToolTip::resetAutoPopDelay(HWND tooltip) { SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, -1); }

void CToolTip::removeAllTools(HWND tooltip)
{
    if (SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0) == 0)
        return;
    // The ids are collected before any tool is deleted, because a deletion during the enumeration
    // would shift the indexes: with tool 0 gone, the former tool 1 becomes 0, and asking for index
    // 1 next would skip it.
    std::vector<UINT_PTR> ids;
    HWND owner = nullptr;
    for (UINT index = 0;; ++index) {
        TOOLINFOW info = toolInfo(nullptr, 0);
        if (!SendMessageW(tooltip, TTM_ENUMTOOLSW, index, reinterpret_cast<LPARAM>(&info)))
            break;
        if (ids.empty())
            owner = info.hwnd;
        ids.push_back(info.uId);
    }
    for (auto id = ids.rbegin(); id != ids.rend(); ++id)
        removeTool(tooltip, owner, *id);
}
