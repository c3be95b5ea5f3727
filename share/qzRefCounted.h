#pragma once
// AddRef/Release for a library object: Derived starts with one reference and is deleted by the last Release.
// Interface is the abstract class whose AddRef/Release these implement (none for plain objects).
// A Derived with a private or protected destructor befriends qzRefCounted<Derived, Interface>.
#include "share/qzRefCount.h"

struct qzNoRefInterface
{
};

template <class Derived, class Interface = qzNoRefInterface>
class qzRefCounted : public Interface
{
public:
    long AddRef() { return m_refs.add(); }
    long Release()
    {
        long left = m_refs.release();
        if (left == 0)
            delete static_cast<Derived*>(this);
        return left;
    }
    long referenceCount() const { return m_refs.current(); }

protected:
    qzRefCounted() = default;
    ~qzRefCounted() = default;

private:
    qzRefCount m_refs;
};
