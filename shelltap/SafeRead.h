#pragma once
// Values that other code hands us as addresses (a task button's data, a notification, a message's lParam) may come
// from another process or from nowhere: they are read through the system, which fails instead of faulting.
#include <windows.h>

template <typename Value>
bool readWithoutFault(const void* address, Value& value)
{
    SIZE_T read = 0;
    return address
        && ReadProcessMemory(GetCurrentProcess(), address, &value, sizeof value, &read) && read == sizeof value;
}

// The window handle stored first in the structure at `address`, or null when it cannot be read or names no window.
inline HWND windowStoredAt(const void* address)
{
    HWND window = nullptr;
    return readWithoutFault(address, window) && window && IsWindow(window) ? window : nullptr;
}
