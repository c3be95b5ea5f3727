#pragma once
// The interlocked reference count every library object carries: starts at 1, the owner deletes at 0.
#include <windows.h>

class qzRefCount
{
public:
    long add() { return InterlockedIncrement(&m_count); }
    long release() { return InterlockedDecrement(&m_count); }
    long current() const { return InterlockedCompareExchange(const_cast<volatile LONG*>(&m_count), 0, 0); }

private:
    volatile LONG m_count = 1;
};
