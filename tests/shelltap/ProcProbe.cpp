// procprobe.dll: carried into the stand-in shell by a get-message hook of the test, it reads the window procedures
// of the shell's four windows from inside that process (another process cannot), can unload shelltap.dll there,
// tells which desktop button-up report the shell's desktop thread last retrieved, and right-clicks an item as the
// list view reports it (its notification must lie in the shell's memory).
// Requests arrive as the registered thread message "qz.test.procprobe" with wParam the request (and a tag) and
// lParam the test's reply window; answers are posted back as WM_APP + n with the request's wParam.
#include <windows.h>
#include <commctrl.h>

#include "ProcProbeProtocol.h"

namespace {

constexpr UINT DesktopButtonUp = 3052;  // WM_DESK_DESKTOP_LBUTTONUP
LPARAM lastButtonUp = -1;

HWND findNamedChild(HWND parent, const wchar_t* className)
{
    if (!parent)
        return nullptr;
    const HWND local = FindWindowExW(parent, nullptr, className, L"运行应用程序");
    return local ? local : FindWindowExW(parent, nullptr, className, L"Running applications");
}

void findShellWindows(HWND (&windows)[ProbeWindowCount])
{
    const HWND progman = FindWindowW(L"Progman", nullptr);
    windows[ProbeDefView] = progman ? FindWindowExW(progman, nullptr, L"SHELLDLL_DefView", nullptr) : nullptr;
    windows[ProbeListView] =
        windows[ProbeDefView] ? FindWindowExW(windows[ProbeDefView], nullptr, L"SysListView32", nullptr) : nullptr;
    const HWND tray = FindWindowW(L"Shell_TrayWnd", L"");
    const HWND reBar = tray ? FindWindowExW(tray, nullptr, L"ReBarWindow32", L"") : nullptr;
    windows[ProbeTaskBand] = findNamedChild(reBar, L"MSTaskSwWClass");
    HWND buttons = findNamedChild(windows[ProbeTaskBand], L"ToolbarWindow32");
    windows[ProbeTaskButtons] = buttons ? buttons : findNamedChild(windows[ProbeTaskBand], L"MSTaskListWClass");
}

void reportProcedures(HWND reply, WPARAM tag)
{
    HWND windows[ProbeWindowCount] = {};
    findShellWindows(windows);
    for (int i = 0; i < ProbeWindowCount; ++i) {
        const LONG_PTR procedure = windows[i] ? GetWindowLongPtrW(windows[i], GWLP_WNDPROC) : 0;
        PostMessageW(reply, WM_APP + i, tag, procedure);
    }
    PostMessageW(reply, WM_APP + ProbeProceduresDone, tag, 0);
}

void unloadShellTap(HWND reply, WPARAM tag)
{
    HMODULE module = GetModuleHandleW(L"shelltap.dll");
    const bool wasLoaded = module != nullptr;
    for (int i = 0; module && i < 16; ++i) {
        FreeLibrary(module);
        module = GetModuleHandleW(L"shelltap.dll");
    }
    PostMessageW(reply, WM_APP + ProbeUnloadDone, tag, (wasLoaded ? 2 : 0) | (module == nullptr ? 1 : 0));
}

void rightClickFirstItem(HWND reply, WPARAM tag)
{
    HWND windows[ProbeWindowCount] = {};
    findShellWindows(windows);
    LRESULT handled = -1;
    if (windows[ProbeDefView] && windows[ProbeListView]) {
        NMITEMACTIVATE click{};
        click.hdr.hwndFrom = windows[ProbeListView];
        click.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(windows[ProbeListView]));
        click.hdr.code = NM_RCLICK;
        click.iItem = 0;
        handled = SendMessageW(windows[ProbeDefView], WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
    }
    PostMessageW(reply, WM_APP + ProbeRightClickDone, tag, handled);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK probeGetMessageHook(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if (code >= 0 && wParam == PM_REMOVE && message && message->message == DesktopButtonUp)
        lastButtonUp = message->lParam;
    if (code >= 0 && wParam == PM_REMOVE && message && !message->hwnd
        && message->message == RegisterWindowMessageW(ProbeMessageName)) {
        const HWND reply = reinterpret_cast<HWND>(message->lParam);
        const WPARAM request = message->wParam & ProbeRequestMask;
        if (request == ProbeReadProcedures)
            reportProcedures(reply, message->wParam);
        else if (request == ProbeUnloadShellTap)
            unloadShellTap(reply, message->wParam);
        else if (request == ProbeReadLastButtonUp)
            PostMessageW(reply, WM_APP + ProbeButtonUpSeen, message->wParam, lastButtonUp);
        else if (request == ProbeRightClickFirstItem)
            rightClickFirstItem(reply, message->wParam);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
