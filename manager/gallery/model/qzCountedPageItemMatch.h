#pragma once
// The reference count the page-item predicates share: interlocked, 1 for the creator, deleting at 0.
#include "manager/gallery/model/qzIPageItemMatch.h"

class qzCountedPageItemMatch : public qzIPageItemMatch
{
public:
    long addRef() override;
    long release() override;

private:
    volatile long m_count = 1;
};
