#pragma once
// A reference-counted object of the desktop program: starts at 1, deletes itself at 0.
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
    volatile long m_refs = 1;
};
