// Helper process for share_core_tests.
//   cfgwrite <section> <prefix> <count>    writes <prefix><i>=<i> for i < count
//   hold <name> <readyEvent>               takes the existing-event state, signals ready, then waits forever
#include "share/CCfgFile.h"
#include "share/qzExistingEvent.h"

#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc == 5 && wcscmp(argv[1], L"cfgwrite") == 0) {
        int count = _wtoi(argv[4]);
        for (int i = 0; i < count; ++i)
            if (!CCfgFile::WriteValue(argv[2], (std::wstring(argv[3]) + std::to_wstring(i)).c_str(), i))
                return 2;
        return 0;
    }
    if (argc == 4 && wcscmp(argv[1], L"hold") == 0) {
        qzExistingEvent state(argv[2]);
        if (!state.requireExistingState(true))
            return 3;
        HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
        if (!ready)
            return 4;
        SetEvent(ready);
        Sleep(INFINITE);
        return 0;
    }
    return 1;
}
