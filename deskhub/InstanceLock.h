#pragma once
// One desktop program at a time from its first moment: a named mutex taken before anything else and held until the
// process ends. The strip, which a second start and the updater also look for, exists only once the start-up is far
// along and is gone again while the exit box shows.
#include <windows.h>

#include <string>

class CInstanceLock
{
public:
    CInstanceLock() = default;
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // True when this process now holds the lock, also when the last holder ended without giving it back (killed,
    // crashed); false when another running desktop program holds it.
    bool Acquire();
    static std::wstring Name();

private:
    HANDLE mutex_ = nullptr;
    bool owned_ = false;
};
