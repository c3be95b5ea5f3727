/*
 * Shows a modal about box with two links, one to the support site and one to the licence text. The
 * constructor does all the work and returns once the dialog is closed. Messages pass from
 * DialogProc through the exception guard to HandleMessage, which fills in the links, opens their
 * targets and ends the dialog.
 */
#include "deskhub/AboutDlg.h"

#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "deskhub/DeskExceptionGuard.h"
#include "deskhub/TLXApp.h"
#include "deskhub/resource.h"
#include "share/CCfgFile.h"
#include "share/GlobalPath.h"

const wchar_t* const CAboutDlg::DefaultSupportSite = L"http://www.orvomura.com/support";

namespace {

// Read from the configuration on each call, so the link's text and its click both follow the
// current setting; a missing or empty value gives the default.
std::wstring supportSite()
{
    const std::wstring configured = CCfgFile::GetStringValue(L"SERVER", L"Support");
    return configured.empty() ? CAboutDlg::DefaultSupportSite : configured;
}

void openLicense(HWND dialog)
{
    // notepad from the Windows folder and the licence by its full path, quoted: no search path is involved.
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring notepad = std::wstring(windows) + L"\\notepad.exe";
    // The quotes keep a program folder with spaces in its path together as one argument.
    const std::wstring license = L"\"" + GlobalPath::getProgramFolder() + L"\\License.txt\"";
    ShellExecuteW(dialog, L"open", notepad.c_str(), license.c_str(), nullptr, SW_SHOWNORMAL);
}

}  // namespace

CAboutDlg::CAboutDlg(HWND parent)
{
    // The link control's window class must be registered before a dialog template that uses it can
    // be created.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LINK_CLASS};
    InitCommonControlsEx(&controls);
    DialogBoxParamW(TLXApp::Instance().instance, MAKEINTRESOURCEW(IDD_ABOUT), parent, &CAboutDlg::DialogProc, 0);
}

INT_PTR CALLBACK CAboutDlg::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return callGuarded(L".\\AboutDlg", __LINE__, static_cast<INT_PTR>(FALSE),
                       [&] { return HandleMessage(dialog, message, wParam, lParam); });
}

INT_PTR CAboutDlg::HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowTextW(dialog, L"关于澄屿桌面");
        // The link control makes only the text between the <a> tags clickable.
        const std::wstring link = L"<a>" + supportSite() + L"</a>";
        SetDlgItemTextW(dialog, IDC_ABOUT_SITE_LINK, link.c_str());
        SetDlgItemTextW(dialog, IDC_ABOUT_LICENSE_LINK, L"<a>查看完整协议</a>");
        return TRUE;
    }
    case WM_COMMAND:
        // IDCANCEL also arrives for the Esc key and the title bar's close button.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code != NM_CLICK)
            break;
        if (header->idFrom == IDC_ABOUT_SITE_LINK)
            ShellExecuteW(dialog, L"open", supportSite().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        else if (header->idFrom == IDC_ABOUT_LICENSE_LINK)
            openLicense(dialog);
        return TRUE;
    }
    default:
        break;
    }
    // FALSE leaves the message to the dialog manager's default handling.
    return FALSE;
}
