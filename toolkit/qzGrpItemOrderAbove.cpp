/*
 * Compares strictly: a group of equal order fails, as does an element without a group.
 */
#include "toolkit/qzGrpItemOrderAbove.h"

#include "share/qzIGroup.h"
#include "toolkit/qzIGrpItem.h"

bool qzGrpItemOrderAbove::operator()(qzILayoutElement* element) const
{
    qzIGroup* group = qzGroupOfElement(element);
    return group && group->getDisplayOrder() > m_order;
}
