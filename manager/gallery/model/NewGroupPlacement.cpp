/*
 * Finds a free default name for a new group and makes room for it by shifting the display orders
 * of the groups after it.
 */
#include "manager/gallery/model/NewGroupPlacement.h"
#include "share/qzIGroup.h"
#include <algorithm>

wxString NewGroupPlacement::nextName(int& counter, const std::vector<wxString>& taken)
{
    for (;;) {
        const wxString name = wxString(L"收藏夹") + wxString::Format(wxT("%d"), counter++);
        if (std::find(taken.begin(), taken.end(), name) == taken.end())
            return name;
    }
}

void NewGroupPlacement::placeBefore(qzIGroup* newGroup, const std::vector<qzIGroup*>& following)
{
    // Read before the loop raises it: following orders 4 and 5 give the new group 4 and become 5
    // and 6.
    if (!following.empty())
        newGroup->setDisplayOrder(following.front()->getDisplayOrder());
    newGroup->save(false);
    for (qzIGroup* group : following) {
        group->setDisplayOrder(group->getDisplayOrder() + 1);
        group->save(false);
    }
}
