/*
 * Casts across from the element; null or another kind of element gives null.
 */
#include "toolkit/qzIGrpItem.h"

#include "toolkit/qzILayoutElement.h"

qzIGroup* qzGroupOfElement(qzILayoutElement* element)
{
    qzIGrpItem* item = dynamic_cast<qzIGrpItem*>(element);
    return item ? item->getGroup() : nullptr;
}
