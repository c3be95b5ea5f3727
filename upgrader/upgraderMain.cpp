/*
 * Runs theApp's message loop only if initialization returned nonzero; the exit code is 0 either
 * way.
 */
#include "upgrader/UpgraderApp.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    theApp.setInstance(instance);
    if (theApp.initializeApp())
        theApp.runMessageLoop();
    return 0;
}
