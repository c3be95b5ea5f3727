#include "shelltap/ShellDefView.h"

#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "shelltap/DeskMessages.h"
#include "shelltap/DllApp.h"
#include "shelltap/WindowSubclass.h"

namespace {
WindowSubclass defViewSubclass(L"ShellDefView");
}

int subclassDefView()
{
    return defViewSubclass.install(CShareInfo::GetShellDllDefView(), defViewSubclassProc) ? 1 : 0;
}

int unsubclassDefView()
{
    dllApp().closeWaitEvent();
    return defViewSubclass.remove() ? 1 : 0;
}

bool isDefViewSubclassed()
{
    return defViewSubclass.installed();
}

LRESULT CALLBACK defViewSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The view's own handlers (wallpaper drawing, clicks, drags) come with the workstation work; until then every
    // message goes on to the shell's procedure.
    return defViewSubclass.callPrevious(window, message, wParam, lParam);
}
