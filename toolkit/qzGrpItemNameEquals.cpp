/*
 * Widens the group's UTF-8 name, then compares exactly; an element without a group never matches.
 */
#include "toolkit/qzGrpItemNameEquals.h"

#include "share/Utf8StringRet.h"
#include "share/qzIGroup.h"
#include "toolkit/qzIGrpItem.h"

bool qzGrpItemNameEquals::operator()(qzILayoutElement* element) const
{
    qzIGroup* group = qzGroupOfElement(element);
    return group && convertUtf8ToWstring(group->getName().str()) == m_name;
}
