#pragma once
// A reference-counted object of the desktop program: starts at 1, deletes itself at 0.
#include "share/qzRefCount.h"

class qzIRefKeeper
{
public:
    qzIRefKeeper() = default;
    virtual ~qzIRefKeeper() = default;
    qzIRefKeeper(const qzIRefKeeper&) = delete;
    qzIRefKeeper& operator=(const qzIRefKeeper&) = delete;

    virtual long AddRef();
    virtual long Release();
    virtual long getRefCount() const;

private:
    qzRefCount m_refs;
};
