// Dragging a group onto another group's row: the record's format, the order share is asked for, the
// menu move, what is refused, the row's highlight, and the scroll buttons held while a drag hovers.
#include "GalleryTestSupport.h"
#include "manager/gallery/qzDnDGroupDropTarget.h"
#include "manager/gallery/qzDnDNavMenuScrollBtDropTarget.h"
#include "manager/gallery/qzGroupDataSource.h"
#include "manager/gallery/model/qzINavMenu.h"
#include "manager/gallery/qzNavMenuItem.h"
#include "share/qzIGroup.h"
#include <algorithm>
#include <cstring>

using namespace gallerytest;

namespace {

// The menu's rows in order; moveItem puts a row after another, as the real menu does.
class RowList : public qzINavMenu
{
public:
    std::vector<qzINavMenuItem*> rows;
    // Each accepted move as a pair of moved row and the row it was put after, in call order. An
    // empty list proves that a drop never reached the menu.
    std::vector<std::pair<qzINavMenuItem*, qzINavMenuItem*>> moves;

    void setCleanupLevel(int) override {}
    int insertItem(qzINavMenuItem* item, int, bool) override
    {
        // The requested position is ignored: rows are appended, so the menu starts in the order of
        // insertion.
        rows.push_back(item);
        return static_cast<int>(rows.size()) - 1;
    }
    qzINavMenuItem* removeItem(int, bool) override { return nullptr; }
    bool takeItems(std::vector<qzINavMenuItem*>&) override { return false; }
    qzINavMenuItem* itemAt(int row) override
    {
        return row >= 0 && row < static_cast<int>(rows.size()) ? rows[row] : nullptr;
    }
    int count() override { return static_cast<int>(rows.size()); }
    qzITransObject* getListTransObject() override { return nullptr; }
    wxWindow* getListWindow() override { return nullptr; }
    int getActiveIndex() override { return -2; }
    void activateItem(int, bool) override {}
    bool moveItem(qzINavMenuItem* item, qzINavMenuItem* after) override
    {
        moves.push_back({item, after});
        // The row is erased before the place of the other one is looked up, so the position is
        // right for moves in both directions. With A B C D and A moved after C, the erase leaves B
        // C D, C is found at 1 and A goes in at 2, giving B C A D. Both rows must be in the list
        // and must differ.
        rows.erase(std::find(rows.begin(), rows.end(), item));
        rows.insert(std::find(rows.begin(), rows.end(), after) + 1, item);
        return true;
    }
    int indexOf(qzINavMenuItem* item) override
    {
        auto it = std::find(rows.begin(), rows.end(), item);
        return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
    }
};

class GroupDrag : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Builds four groups named drag-A to drag-D, each with a row. The same row pointers go
        // into the menu, whose order changes with moves, and into created, whose order stays
        // fixed, so index 0 means A throughout a test.
        for (const char* name : {"A", "B", "C", "D"}) {
            groups.push_back(makeGroup(std::string("drag-") + name));
            auto* row = new qzNavMenuItem(top.frame, true, top.frame, wxID_ANY, wxNullBitmap);
            // The row is handed a raw pointer, so a reference is added for it and the fixture
            // keeps its own.
            groups.back()->AddRef();
            row->setGroup(groups.back().get());
            menu.insertItem(row, -1, false);
            created.push_back(row);
        }
    }
    // Gives the user groups unbroken orders with A..D at 10..13 and the others far below.
    void orderGroups()
    {
        std::vector<qzIGroup*> all;
        library().getAllWidgetGrps(all, false);
        // Groups other than A to D get distinct orders from 100 up, so they stay clear of 10 to
        // 13. The counter also advances for A to D, whose value is then replaced: C gets 10 + 2 =
        // 12.
        int other = 100;
        for (qzIGroup* group : all) {
            int order = other++;
            for (size_t i = 0; i < groups.size(); ++i)
                if (group == groups[i].get())
                    order = 10 + static_cast<int>(i);
            group->setDisplayOrder(order);
            // The order is saved, not just set, because libraryOrders reloads the groups before it
            // reads them.
            group->save(false);
            group->Release();
        }
    }
    // Drops the row's group as the menu toolbar drags it.
    wxDragResult drop(int dragged, int target, bool dragging = true)
    {
        qzGroupDataSource source;
        auto* item = static_cast<qzNavMenuItem*>(rowFor(dragged));
        AutoCleanComInterface<qzIGroup> group;
        item->getGroup(group);
        // detach gives up the local reference, so the wrapper does not release the group that the
        // source now holds.
        source.setGroup(group.detach());
        source.setMenuItem(item);
        item->setDragging(dragging);
        qzDnDGroupDropTarget onto(&menu, rowFor(target));
        std::vector<char> bytes(source.GetDataSize());
        source.GetDataHere(bytes.data());
        EXPECT_TRUE(onto.getGroupData()->SetData(bytes.size(), bytes.data()));
        // The enter comes before the drop, as in a real drag, so that tests can check that the
        // drop also ends the highlight it started.
        onto.OnEnter(1, 1, wxDragMove);
        // The drop is offered as a copy, so the result tells the outcome: wxDragMove means the
        // group was moved, while a refused drop hands wxDragCopy back.
        const wxDragResult result = onto.onDropGroup(1, 1, wxDragCopy, onto.getGroupData());
        item->setDragging(false);
        return result;
    }
    qzINavMenuItem* rowFor(int index) { return created[index]; }
    std::vector<std::string> menuOrder()
    {
        std::vector<std::string> names;
        for (qzINavMenuItem* row : menu.rows)
            names.push_back(row->getGroup()->getName().str().substr(5));
        return names;
    }
    std::vector<int> libraryOrders()
    {
        std::vector<int> orders;
        for (auto& group : groups) {
            // Reloading first shows orders that the library changed for neighbouring groups, not
            // only for the dragged one.
            group->reload();
            orders.push_back(group->getDisplayOrder());
        }
        return orders;
    }

    // Declared first and so destroyed last, after the group references; the rows are created with
    // its frame as their parent.
    TopWindow top;
    RowList menu;
    std::vector<AutoCleanComInterface<qzIGroup>> groups;
    // A..D, whatever their place in the menu.
    std::vector<qzINavMenuItem*> created;
};

// Fixes the byte layout: an int 0 at offset 0, the kind at offset 4 and the group's database ID at
// offset 8. The second half feeds altered copies to SetData, which must accept only the exact
// length with kind 1.
TEST_F(GroupDrag, TheRecordIsTwentyFourBytesOfKindOne)
{
    qzGroupDataSource empty;
    ASSERT_EQ(24u, empty.GetDataSize());
    EXPECT_EQ(-1, empty.getRecord().groupID);
    EXPECT_EQ(1, empty.getRecord().kind);
    EXPECT_EQ(wxString(wxT("qz/Group")), empty.GetFormat().GetId());

    qzGroupDataSource source;
    groups[1]->AddRef();
    source.setGroup(groups[1].get());
    char bytes[24];
    ASSERT_TRUE(source.GetDataHere(bytes));
    int fields[3];
    std::memcpy(fields, bytes, sizeof(fields));
    EXPECT_EQ(0, fields[0]);
    EXPECT_EQ(1, fields[1]);
    EXPECT_EQ(groups[1]->getDatabaseID(), fields[2]);

    struct Case { size_t length; int kind; bool accepted; };
    const std::vector<Case> cases = {{24, 1, true}, {24, 2, false}, {23, 1, false}, {25, 1, false}, {24, 0, false}};
    for (const Case& c : cases) {
        // The buffer is larger than a record, so the case that claims 25 bytes still points at
        // valid memory.
        std::vector<char> record(32, 0);
        std::memcpy(record.data(), bytes, 24);
        std::memcpy(record.data() + 4, &c.kind, 4);
        // A new object for each case: after a refusal its group ID must still be the initial -1.
        qzGroupDataSource received;
        EXPECT_EQ(c.accepted, received.SetData(c.length, record.data())) << c.length << " bytes, kind " << c.kind;
        EXPECT_EQ(c.accepted ? groups[1]->getDatabaseID() : -1, received.getRecord().groupID);
    }
}

// Checks the stored orders and the menu rows together, since a drop has to change both. In the
// first case A leaves 10 for 12, so B and C close up to 10 and 11. In the second D takes 12 and
// pushes C to 13. In the third B asks for 10 + 1 = 11, which it already has.
TEST_F(GroupDrag, ADroppedGroupLandsDirectlyBelowTheTargetInShareAndInTheMenu)
{
    struct Case
    {
        int dragged, target;
        std::vector<int> orders;  // of A..D afterwards
        std::vector<std::string> menu;
    };
    const std::vector<Case> cases = {
        {0, 2, {12, 10, 11, 13}, {"B", "C", "A", "D"}},  // down: A onto C asks for C's 12
        {3, 1, {10, 11, 13, 12}, {"A", "B", "D", "C"}},  // up: D onto B asks for 11 + 1
        {1, 0, {10, 11, 12, 13}, {"A", "B", "C", "D"}},  // onto the row above: nothing moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dragged << " onto " << c.target);
        orderGroups();
        // The previous case left the rows moved, for example as B C A D. The names differ only in
        // their last letter, so sorting by name brings back A B C D.
        std::sort(menu.rows.begin(), menu.rows.end(), [this](qzINavMenuItem* a, qzINavMenuItem* b) {
            return a->getGroup()->getName().str() < b->getGroup()->getName().str();
        });
        qzINavMenuItem* target = rowFor(c.target);
        EXPECT_EQ(wxDragMove, drop(c.dragged, c.target));
        EXPECT_EQ(c.orders, libraryOrders());
        EXPECT_EQ(c.menu, menuOrder());
        EXPECT_FALSE(target->isDropHighlight());
    }
}

TEST_F(GroupDrag, ATargetWithoutOrderTakesTheGroupAtFive)
{
    orderGroups();
    // Must follow orderGroups, which would otherwise set C back to 12.
    groups[2]->setDisplayOrder(0);
    groups[2]->save(false);
    EXPECT_EQ(wxDragMove, drop(0, 2));
    groups[0]->reload();
    EXPECT_EQ(5, groups[0]->getDisplayOrder());
    // The missing order affects only the stored value: in the menu A still lands directly below C.
    EXPECT_EQ(std::vector<std::string>({"B", "C", "A", "D"}), menuOrder());
}

TEST_F(GroupDrag, ForeignSelfAndIdleDragsChangeNothing)
{
    orderGroups();
    // Taken after ordering and compared once at the end, so a change by any of the three refused
    // drops would show.
    const std::vector<int> before = libraryOrders();
    // A row of another menu, the row itself, and a row that is not being dragged.
    qzNavMenuItem stranger(top.frame, true, top.frame, wxID_ANY, wxNullBitmap);
    qzGroupDataSource foreign;
    foreign.setMenuItem(&stranger);
    // The stranger is marked as dragged, so its absence from this menu is what is left as the
    // ground for refusal.
    stranger.setDragging(true);
    qzDnDGroupDropTarget target(&menu, rowFor(1));
    target.OnEnter(0, 0, wxDragMove);
    EXPECT_TRUE(rowFor(1)->isDropHighlight());
    EXPECT_EQ(wxDragCopy, target.onDropGroup(0, 0, wxDragCopy, &foreign));
    // The system sends no leave on a drop: a refused drop ends the highlight itself.
    EXPECT_FALSE(rowFor(1)->isDropHighlight());
    EXPECT_EQ(wxDragCopy, drop(1, 1));
    EXPECT_EQ(wxDragCopy, drop(0, 2, false));
    EXPECT_EQ(before, libraryOrders());
    EXPECT_TRUE(menu.moves.empty());

    // Hovering over the dragged row itself highlights nothing; another row lights up until left.
    qzNavMenuItem* dragged = static_cast<qzNavMenuItem*>(rowFor(0));
    dragged->setDragging(true);
    qzDnDGroupDropTarget onItself(&menu, dragged);
    onItself.OnEnter(0, 0, wxDragMove);
    EXPECT_FALSE(dragged->isDropHighlight());
    qzDnDGroupDropTarget onOther(&menu, rowFor(2));
    EXPECT_EQ(wxDragMove, onOther.OnEnter(0, 0, wxDragMove));
    EXPECT_TRUE(rowFor(2)->isDropHighlight());
    onOther.OnLeave();
    EXPECT_FALSE(rowFor(2)->isDropHighlight());
}

// The system does not call OnLeave on a drop: the drop itself lets go of the button.
TEST_F(GroupDrag, AScrollButtonIsHeldWhileADragHoversAndLetGoOnLeaveOrDrop)
{
    std::vector<wxEventType> seen;
    wxWindow* button = new wxWindow(top.frame, wxID_ANY, wxPoint(0, 0), wxSize(50, 18));
    button->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& e) { seen.push_back(e.GetEventType()); });
    button->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent& e) { seen.push_back(e.GetEventType()); });
    qzDnDNavMenuScrollBtDropTarget target(button);
    EXPECT_EQ(wxDragMove, target.OnEnter(0, 0, wxDragMove));
    target.OnLeave();
    EXPECT_EQ(std::vector<wxEventType>({wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}), seen);

    // Emptied so that the second half proves that the drop alone sends the button-up, without the
    // one from OnLeave.
    seen.clear();
    target.OnEnter(0, 0, wxDragMove);
    // An empty record is enough: the button is let go whatever was dropped, and the offered result
    // comes back unchanged.
    qzGroupDataSource record;
    EXPECT_EQ(wxDragMove, target.onDropGroup(0, 0, wxDragMove, &record));
    EXPECT_EQ(std::vector<wxEventType>({wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}), seen);
}

}  // namespace
