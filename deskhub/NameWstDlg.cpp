/*
 * Runs a small modal dialog that edits one name kept in a function-local static string. A caller
 * puts the present name into SharedName, calls Run and reads SharedName again when Run gives 1. In
 * between, WM_INITDIALOG copies the string into the edit box, and OK copies the text back before
 * it ends the dialog.
 */
#include "deskhub/NameWstDlg.h"

#include "deskhub/DeskExceptionGuard.h"
#include "deskhub/resource.h"
#include "share/CErrLog.h"

namespace {
const wchar_t* const Source = L".\\NameWstDlg";
}

std::wstring& CNameWstDlg::SharedName()
{
    static std::wstring name;
    return name;
}

INT_PTR CNameWstDlg::Run(HWND owner)
{
    const INT_PTR result =
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_NAME_WORKSTATION), owner, &DialogProc, 0);
    // -1 means the dialog could not be run; it is logged here and then folded into 0, so the
    // caller sees a failure as Cancel.
    if (result == -1)
        CErrLog::Write(Source, __LINE__, GetLastError(), L"DialogBoxParamW");
    return result == 1 ? 1 : 0;
}

POINT CNameWstDlg::PlaceAtCursor(POINT cursor, SIZE dialog, SIZE screen)
{
    POINT at = cursor;
    // With the cursor at x 1900, a dialog 200 wide and a screen of 1920, 2100 passes the edge, so
    // the left side moves to 1700 and the dialog ends at the cursor.
    if (at.x + dialog.cx > screen.cx)
        at.x -= dialog.cx;
    if (at.y + dialog.cy > screen.cy)
        at.y -= dialog.cy;
    return at;
}

void CNameWstDlg::OnInitDialog(HWND dialog)
{
    HWND edit = GetDlgItem(dialog, IDC_NAME_EDIT);
    SendMessageW(edit, EM_LIMITTEXT, MaxNameLength, 0);
    SetWindowTextW(edit, SharedName().c_str());
    // Selects the whole name, so typing replaces it at once.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    RECT rect;
    POINT cursor;
    if (GetWindowRect(dialog, &rect) && GetCursorPos(&cursor)) {
        const POINT at = PlaceAtCursor(cursor, SIZE{rect.right - rect.left, rect.bottom - rect.top},
                                       SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
        SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

INT_PTR CALLBACK CNameWstDlg::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    return callGuarded(Source, __LINE__, static_cast<INT_PTR>(FALSE), [&]() -> INT_PTR {
        switch (message) {
        case WM_INITDIALOG:
            OnInitDialog(dialog);
            SetFocus(GetDlgItem(dialog, IDC_NAME_EDIT));
            // FALSE keeps the focus set on the line above; TRUE would let the dialog manager
            // choose the control.
            return FALSE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                // One element more than the name's limit, since the count given to GetDlgItemTextW
                // includes the terminating null.
                wchar_t text[MaxNameLength + 1] = {};
                GetDlgItemTextW(dialog, IDC_NAME_EDIT, text, MaxNameLength + 1);
                SharedName() = text;
                EndDialog(dialog, 1);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
        }
    });
}
