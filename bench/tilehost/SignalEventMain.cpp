// The bare Win32 program of the widget host benchmark: signals the named event and ends.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int)
{
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, commandLine);
    if (!event)
        return 1;
    SetEvent(event);
    CloseHandle(event);
    return 0;
}
