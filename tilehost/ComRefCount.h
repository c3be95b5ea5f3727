#pragma once

#include <windows.h>

// The reference count of the host's own COM objects: they start owned by their maker, and the last Release
// deletes the object.
class ComRefCount
{
public:
    ULONG add() { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }

    template <class Object>
    ULONG release(Object* object)
    {
        const LONG left = InterlockedDecrement(&m_refs);
        if (left == 0)
            delete object;
        return static_cast<ULONG>(left);
    }

private:
    volatile LONG m_refs = 1;
};
