// The add-widget window's group list: rows toggled by real clicks, the full mark, and the look-ups.
#include "tests/toolkit_controls/ControlTestSupport.h"
#include "manager/dialogs/qzAWWCategorySelectionList.h"
#include "manager/dialogs/qzCategoryItem.h"
#include "share/qzIGroup.h"
#include "share/qzLibrary.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/qzBitmapLabelButton.h"
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <vector>

namespace {

// wx is started by the paint test support.
class GroupCheckList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The rows show groups of this library, so it has to be ready before a row is added.
        ASSERT_TRUE(library.initialize(ELR_DESKTOP));
        top = new painttest::TestTopWindow(wxSize(300, 300));
        list = new qzAWWCategorySelectionList(top, true, top, wxID_ANY, wxPoint(10, 10), wxSize(200, 200));
        top->Show();
    }
    void TearDown() override
    {
        // Deleting the parent deletes its child windows too, so the list and its rows must not be
        // deleted separately.
        delete top;
        painttest::runPendingEvents();
    }
    // Rows for the favourites, tag and recommended groups, in that order.
    void addThreeRows()
    {
        // With -1 as position each row goes to the end, so row 0 is favourites, row 1 tags and row
        // 2 recommended.
        for (EnumSystemWidgetGroupType type : {ESWGT_FAVORITES, ESWGT_TAGS, ESWGT_RECOMMENDED})
            list->addGroupRow(library.getSystemWidgetGroup(type), -1);
    }
    qzCategoryItem* row(int index) { return dynamic_cast<qzCategoryItem*>(list->itemAt(index)); }
    // Searches the row's children by wx class, as the test has no accessor for the box. Null when
    // the row has none, which is why it is asserted before the first click.
    wxWindow* tickBox(int index)
    {
        for (wxWindow* child : row(index)->GetChildren())
            if (wxDynamicCast(child, wxCheckBox))
                return child;
        return nullptr;
    }

    qztest::TestEnvironment env;
    qzLibrary library;
    painttest::TestTopWindow* top = nullptr;
    qzAWWCategorySelectionList* list = nullptr;
};

TEST_F(GroupCheckList, ClicksOnTheNameOrTheBoxToggleTheRowUnlessItIsDisabled)
{
    addThreeRows();
    ASSERT_EQ(3, list->getItemCount());
    controltest::click(row(0)->getLabelButton(), wxPoint(5, 5));
    EXPECT_TRUE(list->isChecked(0));
    ASSERT_TRUE(tickBox(1));
    controltest::click(tickBox(1), wxPoint(5, 5));
    EXPECT_TRUE(list->isChecked(1));
    controltest::click(tickBox(1), wxPoint(5, 5));
    EXPECT_FALSE(list->isChecked(1));
    // Toggling row 1 twice has left row 0 alone: rows are independent of each other and not a
    // single choice.
    EXPECT_TRUE(list->isChecked(0));

    // Both ways of clicking must be dead on a disabled row, since the name and the box are
    // separate windows.
    row(2)->enableItem(false);
    controltest::click(row(2)->getLabelButton(), wxPoint(5, 5));
    controltest::click(tickBox(2), wxPoint(5, 5));
    EXPECT_FALSE(list->isChecked(2));
}

TEST_F(GroupCheckList, TheFullMarkIsShownOnce)
{
    addThreeRows();
    qzCategoryItem* item = row(0);
    const wxString name = item->getLabelButton()->getLabelText();
    item->setFull(true);
    // A second call on a full row must not append the mark again.
    item->setFull(true);
    EXPECT_EQ(name + qzCategoryItem::FullMark, item->getLabelButton()->getLabelText());
    EXPECT_TRUE(item->isFull());
    item->setFull(false);
    EXPECT_EQ(name, item->getLabelButton()->getLabelText());
    // A name that itself ends like the mark loses that ending when the mark is cleared.
    item->getLabelButton()->setLabelText("Mine" + qzCategoryItem::FullMark);
    // The row is not full at this moment, yet the label is still stripped: clearing goes by the
    // text's ending and not by the remembered state.
    item->setFull(false);
    EXPECT_EQ("Mine", item->getLabelButton()->getLabelText());
}

TEST_F(GroupCheckList, CheckedGroupsAndLookUps)
{
    std::vector<qzCategoryItem*> rows;
    std::vector<int> indices;
    // With nothing ticked the result is false and both lists stay empty; an empty list of rows is
    // a valid case.
    EXPECT_FALSE(list->getCheckedGroups(&rows, &indices));
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(list->setChecked(0, true));
    EXPECT_FALSE(list->isChecked(0));

    addThreeRows();
    ASSERT_TRUE(list->setChecked(0, true));
    ASSERT_TRUE(list->setChecked(2, true));
    // Three rows have the indices 0 to 2, so 3 is the first one refused.
    EXPECT_FALSE(list->setChecked(3, true));
    ASSERT_TRUE(list->getCheckedGroups(&rows, &indices));
    // Indices and rows are filled in parallel and in row order: entry 1 of both lists belongs to
    // row 2.
    EXPECT_EQ((std::vector<int>{0, 2}), indices);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(row(2)->getGroup(), rows[1]->getGroup());

    // Rows are looked up by the group's database id, which has nothing to do with the row's
    // position.
    const int tagsId = row(1)->getGroup()->getDatabaseID();
    EXPECT_EQ(1, list->findGroupRow(tagsId));
    EXPECT_EQ(qzAWWCategorySelectionList::NoRow, list->findGroupRow(987654));
    int highest = 0;
    for (int i = 0; i < 3; ++i)
        highest = std::max(highest, row(i)->getGroup()->getDisplayOrder());
    // A group with the highest display order has no row to stand in front of, and NoRow says so.
    EXPECT_EQ(qzAWWCategorySelectionList::NoRow, list->findInsertPosition(highest));
}

}  // namespace
