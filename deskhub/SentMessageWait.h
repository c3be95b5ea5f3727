#pragma once
// Waits on the GUI thread. shelltap's low-level keyboard hook runs on that thread, so a wait there serves the calls
// sent to it; otherwise the system would drop a hook that seems to hang and keyboard input would stall meanwhile.
#include <windows.h>

// True when `object` is signalled within waitMs; posted messages stay queued for the message loop.
bool waitServingSentMessages(HANDLE object, DWORD waitMs);
