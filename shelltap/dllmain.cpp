#include <windows.h>

#include "shelltap/DllApp.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    // Nothing is undone here: under the loader lock nothing may wait for another thread. In the shell the library
    // pins itself before it touches a window, so a detach there only comes with the end of the process; the
    // shell's windows are given back by WM_DESK_QUIT on the threads that own them.
    if (reason == DLL_PROCESS_ATTACH) {
        dllApp().setModule(instance);
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
