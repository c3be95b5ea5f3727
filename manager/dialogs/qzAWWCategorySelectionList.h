#pragma once
// The add-widget window's list of groups to put a new widget in: one tick row per group, toggled by a
// click on its name or its box.
#include "toolkit/qzCategorySelectionList.h"
#include <vector>

class qzCategoryItem;
class qzIGroup;
class qzListEvent;

class qzAWWCategorySelectionList : public qzCategorySelectionList
{
public:
    // No row index found.
    static constexpr int NoRow = -2;

    qzAWWCategorySelectionList(qzITransObject* parentObject, bool transparent, wxWindow* parent,
                               wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                               const wxSize& size = wxDefaultSize, long style = 0,
                               const wxString& name = wxT("qzAWWCategorySelectionList"),
                               int features = ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);

    // Takes over the caller's reference to group; position -1 appends. The row's index.
    virtual int addGroupRow(qzIGroup* group, int position);
    // false when there is no row at index.
    virtual bool setChecked(int index, bool checked);
    virtual bool isChecked(int index);
    // Appends the ticked rows and their indices, in row order, to the vectors given; false for an empty list.
    virtual bool getCheckedGroups(std::vector<qzCategoryItem*>* rows, std::vector<int>* indices);

    qzILayoutListItem* itemAt(int index) { return getItem(index); }
    // The first row whose group is displayed after order, or NoRow.
    int findInsertPosition(int order);
    // The row of the group with that database id, or NoRow.
    int findGroupRow(int groupId);

    // Keeping the rows in step with the groups while a window shows them. A new group's row goes before
    // the first row displayed after it (the row takes over the caller's reference); a removed group's row
    // is destroyed; a renamed group's row shows the new name (without the full mark). Each returns the
    // row's index, or NoRow when the group has none.
    int addGroupRowInOrder(qzIGroup* group);
    int removeGroupRow(qzIGroup* group);
    int relabelGroupRow(qzIGroup* group);

private:
    qzCategoryItem* rowAt(int index);
    template <class Test> int findRow(const Test& test);
    void onRowActivated(qzListEvent& event);
};
