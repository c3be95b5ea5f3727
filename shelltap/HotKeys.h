#pragma once
// The hot keys of the low-level keyboard hook, decided from one released key and the state of the modifier keys.
// Kept apart from the hook so the table can be checked without injecting input.
#include <windows.h>

struct KeyRelease
{
    DWORD virtualKey = 0;
    bool altFlag = false;       // LLKHF_ALTDOWN of the event
    bool ctrlDown = false;      // high bit of GetAsyncKeyState
    bool altDown = false;
    bool shiftDown = false;
    bool windowsKeyDown = false;  // left or right
    bool altTabWindowExists = false;  // a "#32771" window
};

struct HotKeyRequest
{
    enum Receiver { None, SwitchingManager, ShrinkWindow };
    Receiver receiver = None;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// The first row the key takes decides alone; when its condition fails nothing is asked.
HotKeyRequest decideHotKey(const KeyRelease& key);
