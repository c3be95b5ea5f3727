#include "deskhub/qzIRefKeeper.h"

#include <windows.h>

long qzIRefKeeper::AddRef()
{
    return InterlockedIncrement(&m_refs);
}

long qzIRefKeeper::Release()
{
    long left = InterlockedDecrement(&m_refs);
    if (left == 0)
        delete this;
    return left;
}

long qzIRefKeeper::getRefCount() const
{
    return m_refs;
}
