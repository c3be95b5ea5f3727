/*
 * Listens in on an edit control through a comctl32 subclass: Attach installs the procedure with
 * this object as its reference data, the procedure posts released focus keys to the host, and
 * Detach or the control's destruction ends the link.
 */
#include "deskhub/DskSrchInputEditCtrl.h"

#include <commctrl.h>

#include "share/CErrLog.h"

namespace {

const wchar_t* const Source = L".\\DskSrchInputWnd";
const UINT_PTR SubclassId = 1;

}  // namespace

CDskSrchInputEditCtrl::~CDskSrchInputEditCtrl() { Detach(); }

bool CDskSrchInputEditCtrl::Attach(HWND control, HWND owner)
{
    Detach();
    if (!SetWindowSubclass(control, &CDskSrchInputEditCtrl::SubclassProc, SubclassId,
                           reinterpret_cast<DWORD_PTR>(this))) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"SetWindowLongW");
        return false;
    }
    edit = control;
    host = owner;
    return true;
}

void CDskSrchInputEditCtrl::Detach()
{
    // Attach also comes through here, so a second call releases the former control first; with
    // none attached nothing is removed.
    if (edit && IsWindow(edit))
        RemoveWindowSubclass(edit, &CDskSrchInputEditCtrl::SubclassProc, SubclassId);
    edit = nullptr;
    host = nullptr;
}

LRESULT CALLBACK CDskSrchInputEditCtrl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                                     UINT_PTR, DWORD_PTR self)
{
    auto* control = reinterpret_cast<CDskSrchInputEditCtrl*>(self);
    if (message == WM_KEYUP && IsFocusKey(wParam) && control->host)
        PostMessageW(control->host, WM_KEYUP, wParam, lParam);
    else if (message == WM_NCDESTROY)
        control->Detach();
    // The edit control still gets every message, the posted keys included.
    return DefSubclassProc(window, message, wParam, lParam);
}
