/*
 * Counts references in m_refs and deletes the object when Release reaches zero; left is a local,
 * still valid then.
 */
#include "deskhub/qzIRefKeeper.h"

long qzIRefKeeper::AddRef()
{
    return m_refs.add();
}

long qzIRefKeeper::Release()
{
    const long left = m_refs.release();
    if (left == 0)
        delete this;
    return left;
}

long qzIRefKeeper::getRefCount() const
{
    return m_refs.current();
}
