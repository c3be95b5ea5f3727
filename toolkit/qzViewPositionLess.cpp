/*
 * Compares by position alone; both pointers are dereferenced, so neither may be null.
 */
#include "toolkit/qzViewPositionLess.h"

#include "share/qzIView.h"

bool qzViewPositionLess::operator()(qzIView* a, qzIView* b) const
{
    return a->getPosition() < b->getPosition();
}
