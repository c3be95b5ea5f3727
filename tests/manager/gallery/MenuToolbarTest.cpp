// The menu toolbar over real group rows: its buttons per group, a new group's name, place and row, and
// the deletion with its question.
#include "manager/gallery/model/GalleryApp.h"
#include "manager/gallery/model/qzINavMenu.h"
#include "manager/gallery/qzNavMenuItem.h"
#include "manager/gallery/qzNavMenuToolbar.h"
#include "share/qzIGroup.h"
#include "share/qzLibrary.h"
#include "tests/manager/gallery/model/FakeGroup.h"
#include "tests/manager/gallery/GalleryAppSupport.h"
#include "toolkit/qzBitmapButton.h"
#include "toolkit/qzBmpBlendWindow.h"
#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <memory>
#include <vector>

namespace {

// The menu's rows in order; the toolbar's own row holds null.
class FakeMenu : public qzINavMenu
{
public:
    explicit FakeMenu(qzBmpBlendWindow* window) : window(window) {}
    // A row outside 0..count, such as -1, appends; the return value is the row actually used,
    // which can differ from the one asked for.
    int insertItem(qzINavMenuItem* item, int row, bool) override
    {
        if (row < 0 || row > count())
            row = count();
        // Like the menu's list, which lays its rows out as wide as itself.
        item->getWindow()->SetSize(150, 20);
        // The list only borrows its items: nothing here destroys them, so TearDown does it for the
        // rows still listed.
        rows.insert(rows.begin() + row, item);
        return row;
    }
    // Hands the row back undestroyed, so its window becomes the caller's to deal with. The
    // toolbar's own null row is refused just like a row out of range.
    qzINavMenuItem* removeItem(int row, bool) override
    {
        if (row < 0 || row >= count() || !rows[row])
            return nullptr;
        qzINavMenuItem* item = rows[row];
        rows.erase(rows.begin() + row);
        return item;
    }
    bool takeItems(std::vector<qzINavMenuItem*>&) override { return false; }
    qzINavMenuItem* itemAt(int row) override { return row >= 0 && row < count() ? rows[row] : nullptr; }
    int count() override { return static_cast<int>(rows.size()); }
    qzITransObject* getListTransObject() override { return window; }
    wxWindow* getListWindow() override { return window; }
    int getActiveIndex() override { return active; }
    void activateItem(int row, bool) override { active = row; }
    bool moveItem(qzINavMenuItem*, qzINavMenuItem*) override { return false; }
    int indexOf(qzINavMenuItem* item) override
    {
        for (int row = 0; row < count(); ++row)
            if (rows[row] == item)
                return row;
        return -1;
    }
    void setCleanupLevel(int) override {}

    qzBmpBlendWindow* window;
    std::vector<qzINavMenuItem*> rows;
    // Neither a row nor the -1 that indexOf returns for a missing item, so a test can tell that
    // activateItem was called.
    int active = -2;
};

// Puts a real toolbar and real row windows over a fake menu and fake groups. A test makes groups,
// lays them out with fill, sends a click to a toolbar button and then reads the outcome from the
// menu's rows and from what the fake groups recorded.
class MenuToolbar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = new qzBmpBlendWindow(nullptr, wxID_ANY, "menu", wxPoint(0, 0), wxSize(160, 400), 0);
        menu.reset(new FakeMenu(window));
        toolbar = new qzNavMenuToolbar(window, true, window, wxID_ANY, wxPoint(0, 0), wxSize(150, 17));
        toolbar->setNavMenu(menu.get());
    }
    void TearDown() override
    {
        // The rows go while the window they were made in still exists; the null entry of the
        // toolbar's row has nothing to destroy.
        for (qzINavMenuItem* item : menu->rows)
            if (item)
                item->destroyItem();
        window->Destroy();
        gallerytest::runPendingEvents();
    }
    // A row for the group (the row takes a reference of its own).
    qzNavMenuItem* rowFor(qzIGroup* group)
    {
        qzNavMenuItem* item =
            new qzNavMenuItem(window, true, window, wxID_ANY, wxNullBitmap, wxDefaultPosition, wxSize(150, 20));
        // Taken before the hand-over, so that the row's hold on the group is counted separately
        // from the fixture's.
        group->AddRef();
        item->setGroup(group);
        return item;
    }
    // Rows for the groups with the toolbar's row after the one at toolbarAfter.
    void fill(const std::vector<qzIGroup*>& groups, int toolbarAfter)
    {
        // With three groups and toolbarAfter 1 the rows become first, second, null, third.
        // toolbarAfter must be a valid index into groups, or no null row is made.
        for (size_t i = 0; i < groups.size(); ++i) {
            menu->rows.push_back(rowFor(groups[i]));
            if (static_cast<int>(i) == toolbarAfter)
                menu->rows.push_back(nullptr);
        }
        // Rows above the toolbar keep their group's index, so toolbarAfter finds the served row
        // and the toolbar itself sits one further down.
        toolbar->setItem(menu->rows[toolbarAfter], toolbarAfter + 1);
    }
    // The event is processed before this returns, so a test can check the result on its next line
    // without waiting.
    void click(wxWindow* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

    // Groups outlive the rows that hold them, which go in TearDown.
    FakeGroup& group(int id, const std::string& name, int order = 0)
    {
        // Held by pointer, so references returned earlier stay valid when the vector grows.
        groups.push_back(std::make_unique<FakeGroup>(id, name, order));
        return *groups.back();
    }

    std::vector<std::unique_ptr<FakeGroup>> groups;
    qzBmpBlendWindow* window = nullptr;
    std::unique_ptr<FakeMenu> menu;
    qzNavMenuToolbar* toolbar = nullptr;
};

TEST_F(MenuToolbar, ButtonsAndCursorFollowTheGroupItServes)
{
    struct Case
    {
        bool deletable, readOnly;
        wxStockCursor cursor;
    };
    // The third case, neither deletable nor read-only, shows that the two flags act separately:
    // the delete button is hidden while the rename button and the sizing cursor stay.
    for (const Case& c : std::vector<Case>{{true, false, wxCURSOR_SIZENS}, {false, true, wxCURSOR_ARROW},
                                           {false, false, wxCURSOR_SIZENS}}) {
        FakeGroup& served = group(3, "g");
        served.deletable = c.deletable;
        served.readOnly = c.readOnly;
        qzNavMenuItem* item = rowFor(&served);
        toolbar->setItem(item, 1);
        EXPECT_EQ(c.deletable, toolbar->getDeleteButton()->IsShown());
        EXPECT_EQ(c.deletable, toolbar->getDeleteButton()->IsEnabled());
        EXPECT_EQ(!c.readOnly, toolbar->getRenameButton()->IsShown());
        EXPECT_TRUE(toolbar->getAddButton()->IsShown());
        EXPECT_EQ(wxCursor(c.cursor).GetHandle(), toolbar->GetCursor().GetHandle());
        // The toolbar lives on into the next round, so it is taken off the row before that row is
        // destroyed.
        toolbar->setItem(nullptr, 1);
        item->destroyItem();
        gallerytest::runPendingEvents();
    }
}

TEST_F(MenuToolbar, ANewGroupGetsAFreeNameAndTheOrderOfTheRowBelow)
{
    const wxString base(L"收藏夹");
    FakeGroup& first = group(11, (base + "1").utf8_string(), 10);
    FakeGroup& second = group(12, (base + "2").utf8_string(), 20);
    FakeGroup& third = group(13, "c", 30);
    FakeGroup& fourth = group(14, "d", 40);
    FakeGroup& fifth = group(15, "e", 50);
    // The rows are now 11, 12, 13, toolbar, 14, 15. The toolbar is at row 3, so a new group
    // belongs at row 4 and makes seven rows.
    fill({&first, &second, &third, &fourth, &fifth}, 2);

    click(toolbar->getAddButton());
    ASSERT_EQ(7, menu->count());
    qzINavMenuItem* created = menu->itemAt(4);
    ASSERT_TRUE(created);
    qzIGroup* made = created->getGroup();
    ASSERT_TRUE(made);
    EXPECT_EQ(base + "3", wxString::FromUTF8(made->getName().c_str()));
    // The new group takes 40 from group 14, the row below it; 14 then moves from 40 to 41 and 15
    // from 50 to 51, which keeps the order free of ties.
    EXPECT_EQ(40, made->getDisplayOrder());
    EXPECT_EQ(41, fourth.savedOrder);
    EXPECT_EQ(51, fifth.savedOrder);
    EXPECT_EQ(-1, third.savedOrder);  // above the toolbar: untouched
    EXPECT_EQ(4, menu->active);
    // Read now, because the group is removed before the id is checked at the end.
    const int createdId = made->getDatabaseID();

    // Still below the third row, the next one counts on.
    click(toolbar->getAddButton());
    // The second new group also lands at row 4 and pushes the first one down to row 5, which is
    // why the clean-up visits rows 4 and 5.
    ASSERT_TRUE(menu->itemAt(4));
    EXPECT_EQ(base + "4", wxString::FromUTF8(menu->itemAt(4)->getGroup()->getName().c_str()));

    for (int row : {4, 5}) {
        AutoCleanComInterface<qzIGroup> held;
        // The extra reference keeps the group alive through its own removal. These two groups were
        // made by the toolbar, not by the fixture, so the test has to remove them.
        menu->itemAt(row)->getGroup(held);
        held->remove(true);
    }
    EXPECT_GT(createdId, 0);
}

TEST_F(MenuToolbar, AGroupWithWidgetsIsDeletedOnlyAfterYes)
{
    FakeGroup& empty = group(21, "empty");
    FakeGroup& full = group(22, "full");
    FakeGroup& keep = group(23, "keep");
    // One view is enough to make the toolbar ask before it deletes.
    full.views = 1;
    fill({&keep, &empty}, 1);
    click(toolbar->getDeleteButton());  // no question for an empty group
    EXPECT_TRUE(empty.removed);
    EXPECT_EQ(2, menu->count());

    // Empties just the list; fill then makes a second row for the same keep group.
    menu->rows.clear();
    fill({&keep, &full}, 1);
    // The hook answers the message box in place of a user and fails the test if no such box
    // appears. After No the rows are still keep, full and the toolbar's, so three.
    wxTEST_DIALOG(click(toolbar->getDeleteButton()), wxExpectModal<wxMessageDialog>(wxID_NO));
    EXPECT_FALSE(full.removed);
    EXPECT_EQ(3, menu->count());
    wxTEST_DIALOG(click(toolbar->getDeleteButton()), wxExpectModal<wxMessageDialog>(wxID_YES));
    EXPECT_TRUE(full.removed);
    EXPECT_EQ(2, menu->count());

    // Without a row above it, nothing is deleted.
    toolbar->setItem(menu->itemAt(0), 0);
    click(toolbar->getDeleteButton());
    EXPECT_FALSE(keep.removed);
    gallerytest::runPendingEvents();
}

}  // namespace
