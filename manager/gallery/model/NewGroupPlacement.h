#pragma once
// Where the menu toolbar's new group goes: its default name, and its display order right below the row
// the toolbar serves.
#include <wx/string.h>
#include <vector>

class qzIGroup;

class NewGroupPlacement
{
public:
    // "收藏夹" and the counter's next value, skipping names taken (case counts); the counter moves past
    // the name returned.
    static wxString nextName(int& counter, const std::vector<wxString>& taken);
    // following: the groups of the rows below the toolbar, in menu order. The new group takes the first
    // one's display order and each of them moves down by one, all saved; with none it keeps its own
    // order (and is saved too).
    static void placeBefore(qzIGroup* newGroup, const std::vector<qzIGroup*>& following);
};
