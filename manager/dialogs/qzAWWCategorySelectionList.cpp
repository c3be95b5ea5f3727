/*
 * Keeps a list of tick rows, one for each group added, and finds, ticks, inserts, removes and
 * relabels them. Ticking goes through rowAt, which turns a bad index into a null row, and the
 * searches share findRow with a test object that looks at one item. Indices are plain positions:
 * inserting or removing a row shifts those behind it, so an index should be used at once and not
 * kept.
 */
#include "manager/dialogs/qzAWWCategorySelectionList.h"
#include "manager/dialogs/qzCategoryItem.h"
#include "manager/data/Utf8Text.h"
#include "toolkit/qzGrpItemIdEquals.h"
#include "toolkit/qzGrpItemOrderAbove.h"
#include "toolkit/qzBitmapLabelButton.h"
#include "toolkit/qzListEvent.h"

qzAWWCategorySelectionList::qzAWWCategorySelectionList(qzITransObject* parentObject, bool transparent,
                                                       wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                       const wxSize& size, long style, const wxString& name,
                                                       int features)
    : qzCategorySelectionList(parentObject, transparent, parent, id, pos, size, style, name, features)
{
    // The list listens to its own activation event, which is how a click on a row reaches the
    // toggle.
    Bind(qzEVT_LIST_ITEM_ACTIVATED, &qzAWWCategorySelectionList::onRowActivated, this);
}

int qzAWWCategorySelectionList::addGroupRow(qzIGroup* group, int position)
{
    // The rows are children of the inner list, not of this window, and take its client width at
    // the moment they are made.
    wxWindow* inner = getInnerList();
    qzCategoryItem* row = new qzCategoryItem(getInnerTransObject(), true, inner, wxID_ANY, wxDefaultPosition,
                                             wxSize(inner->GetClientSize().x, qzCategoryItem::RowHeight), 0,
                                             wxT("qzCategoryItem"), ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
    row->setGroup(group);
    return insertItem(row, position, false);
}

// Null for an index outside the list, which covers NoRow and -1, and for an item that is not a
// category row.
qzCategoryItem* qzAWWCategorySelectionList::rowAt(int index)
{
    if (index < 0 || index >= getItemCount())
        return nullptr;
    return dynamic_cast<qzCategoryItem*>(getItem(index));
}

bool qzAWWCategorySelectionList::setChecked(int index, bool checked)
{
    qzCategoryItem* row = rowAt(index);
    if (!row)
        return false;
    row->setSelected(checked);
    return true;
}

bool qzAWWCategorySelectionList::isChecked(int index)
{
    qzCategoryItem* row = rowAt(index);
    return row && row->isSelected();
}

// The row pointers handed out still belong to the list. A true result with nothing appended means
// that there are rows but none is ticked.
bool qzAWWCategorySelectionList::getCheckedGroups(std::vector<qzCategoryItem*>* rows, std::vector<int>* indices)
{
    if (getItemCount() == 0)
        return false;
    for (int i = 0; i < getItemCount(); ++i) {
        qzCategoryItem* row = rowAt(i);
        if (!row || !row->isSelected())
            continue;
        if (rows)
            rows->push_back(row);
        if (indices)
            indices->push_back(i);
    }
    return true;
}

// The template's body is in this source file, so it can be used only here. The search runs from
// the top and stops at the first match.
template <class Test> int qzAWWCategorySelectionList::findRow(const Test& test)
{
    for (int i = 0; i < getItemCount(); ++i)
        if (test(getItem(i)))
            return i;
    return NoRow;
}

int qzAWWCategorySelectionList::findInsertPosition(int order)
{
    return findRow(qzGrpItemOrderAbove(order));
}

int qzAWWCategorySelectionList::findGroupRow(int groupId)
{
    return findRow(qzGrpItemIdEquals(groupId));
}

// With a bad index isChecked gives false and setChecked then finds no row, so nothing happens.
void qzAWWCategorySelectionList::onRowActivated(qzListEvent& event)
{
    setChecked(event.getIndex(), !isChecked(event.getIndex()));
}

int qzAWWCategorySelectionList::addGroupRowInOrder(qzIGroup* group)
{
    if (!group)
        return NoRow;
    const int before = findInsertPosition(group->getDisplayOrder());
    // NoRow is -2 while appending is asked for with -1, so the result has to be translated. With
    // displayed orders 1, 3 and 5, a group of order 4 goes in at index 2, and one of order 6 finds
    // no later row and is appended.
    return addGroupRow(group, before == NoRow ? -1 : before);
}

int qzAWWCategorySelectionList::removeGroupRow(qzIGroup* group)
{
    const int index = group ? findGroupRow(group->getDatabaseID()) : NoRow;
    if (index == NoRow)
        return NoRow;
    // Removing only takes the row out of the list and hands it back; it must be destroyed
    // separately.
    if (qzILayoutListItem* row = removeItem(index, 1, false))
        row->destroyItem();
    return index;
}

int qzAWWCategorySelectionList::relabelGroupRow(qzIGroup* group)
{
    const int index = group ? findGroupRow(group->getDatabaseID()) : NoRow;
    qzCategoryItem* row = index == NoRow ? nullptr : rowAt(index);
    if (!row)
        return NoRow;
    // The label button itself: the full mark is not put back.
    row->getLabelButton()->setLabelText(fromUtf8(group->getName()));
    row->getLabelButton()->Refresh();
    return index;
}
