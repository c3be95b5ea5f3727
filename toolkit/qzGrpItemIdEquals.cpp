/*
 * Compares database ids through the element's group; an element without one never matches.
 */
#include "toolkit/qzGrpItemIdEquals.h"

#include "share/qzIGroup.h"
#include "toolkit/qzIGrpItem.h"

bool qzGrpItemIdEquals::operator()(qzILayoutElement* element) const
{
    qzIGroup* group = qzGroupOfElement(element);
    return group && group->getDatabaseID() == m_id;
}
