#include <windows.h>

#include "shelltap/DllApp.h"
#include "shelltap/ExceptionGuard.h"
#include "shelltap/shelltap.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        dllApp().setModule(instance);
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        // Unloaded while the process lives on: the shell must get its windows back. At process exit (reserved set)
        // the windows go with the process, and nothing may wait under the loader lock.
        guardedCall(L"DllApp", 0, [] { stopInShell(); return 0; });
    }
    return TRUE;
}
