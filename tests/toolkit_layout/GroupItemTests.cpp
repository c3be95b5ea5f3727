/*
 * Checks the small function objects that pick group items by id, name or display order and that
 * sort views by position. The fakes live on the stack and answer from plain members, so the
 * outcomes depend on the values given to their constructors. A group reaches a predicate through
 * an element: GroupElement hands out its FakeGroup, and the predicate is called with a layout
 * element pointer. The view comparison reads positions straight from two FakeView objects.
 */
#include "LayoutTestElements.h"

#include "share/qzIGroup.h"
#include "share/qzIView.h"
#include "toolkit/qzGrpItemIdEquals.h"
#include "toolkit/qzGrpItemNameEquals.h"
#include "toolkit/qzGrpItemOrderAbove.h"
#include "toolkit/qzIGrpItem.h"
#include "toolkit/qzViewPositionLess.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace {

// AddRef and Release return a constant and delete nothing, so a caller may count references on a
// stack instance without ending its life. The setters ignore their argument, which keeps id, order
// and name as constructed.
class FakeGroup : public qzIGroup
{
public:
    FakeGroup(int id, int order, const char* name) : m_id(id), m_order(order), m_name(name) {}
    long AddRef() override { return 1; }
    long Release() override { return 1; }
    int getDatabaseID() override { return m_id; }
    Utf8StringRet getName() override { return Utf8StringRet(m_name.c_str()); }
    void setName(const char*) override {}
    int getDisplayOrder() override { return m_order; }
    void setDisplayOrder(int) override {}
    bool save(bool) override { return false; }
    bool isUserGroup() override { return true; }
    bool isDeletable() override { return true; }
    bool isReadOnly() override { return false; }
    int getOperationMask() override { return 0; }
    int getViewToolbarMask() override { return 0; }
    int getMaxViewCount() override { return -1; }
    int getViewCount() override { return 0; }
    int getViews(qzIViewVector&) override { return 0; }
    qzIView* findView(qzWidget*) override { return nullptr; }
    qzIView* addWidget(qzWidget*) override { return nullptr; }
    bool appendWidget(AutoCleanComInterface<qzIView>&, qzWidget*) override { return false; }
    bool insertWidget(qzWidget*, int) override { return false; }
    bool removeAll(bool) override { return false; }
    bool remove(bool) override { return false; }
    bool reload() override { return false; }
    bool refresh() override { return false; }
    int findWidgetIDByServerID(unsigned) override { return 0; }

private:
    int m_id;
    int m_order;
    std::string m_name;
};

// Carries both interfaces in one object, since the predicates receive a qzILayoutElement pointer
// and have to find the qzIGrpItem side themselves. The group is a borrowed pointer without a
// reference taken here, so it must outlive the element; null is allowed and stands for an item
// outside a group.
class GroupElement : public FakeElement, public qzIGrpItem
{
public:
    explicit GroupElement(qzIGroup* group) : FakeElement(wxSize(1, 1)), m_group(group) {}
    qzIGroup* getGroup() override { return m_group; }

private:
    qzIGroup* m_group;
};

TEST(ListItems, GroupFunctionObjectsByTheTable)
{
    // Three bytes per character here, while the predicate is built from a wide literal, so a match
    // needs a conversion between the encodings.
    FakeGroup work(5, 3, "\xE5\xB7\xA5\xE4\xBD\x9C"); // 工作 in UTF-8
    FakeElement plain(wxSize(1, 1));
    GroupElement noGroup(nullptr);
    GroupElement grouped(&work);

    struct ElementCase
    {
        const char* name;
        qzILayoutElement* element;
        bool idIs5;
        bool idIs6;
        bool orderAbove2;
        bool orderAbove3;
        bool named;
    };
    // The order test is strict: order 3 is above 2 but not above 3. An element that is no group
    // item, or has no group, answers false to each predicate and must not crash it.
    const ElementCase cases[] = {
        {"not a group item", &plain, false, false, false, false, false},
        {"group item without a group", &noGroup, false, false, false, false, false},
        {"group item", &grouped, true, false, true, false, true},
    };
    for (const ElementCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.idIs5, qzGrpItemIdEquals(5)(c.element));
        EXPECT_EQ(c.idIs6, qzGrpItemIdEquals(6)(c.element));
        EXPECT_EQ(c.orderAbove2, qzGrpItemOrderAbove(2)(c.element));
        EXPECT_EQ(c.orderAbove3, qzGrpItemOrderAbove(3)(c.element));
        EXPECT_EQ(c.named, qzGrpItemNameEquals(L"工作")(c.element));
        // The first character alone is a prefix of the two-character name, so false here shows
        // that the whole name is compared.
        EXPECT_FALSE(qzGrpItemNameEquals(L"工")(c.element));
    }
}

class FakeView : public qzIView
{
public:
    explicit FakeView(long long position) : m_position(position) {}
    long AddRef() override { return 1; }
    long Release() override { return 1; }
    qzWidget* getWidget() override { return nullptr; }
    qzObjectIns* getObjectIns() override { return nullptr; }
    qzIGroup* getGroup() override { return nullptr; }
    long long getPosition() override { return m_position; }
    void setPosition(long long position) override { m_position = position; }
    bool save(bool) override { return false; }
    bool isSameView(qzIView* other) override { return other == this; }
    bool isSelected() override { return false; }
    void setSelected(bool) override {}
    bool isValid() override { return true; }
    bool remove() override { return false; }

private:
    long long m_position;
};

TEST(ListItems, ViewPositionLessComparesAllSixtyFourSignedBits)
{
    struct OrderCase
    {
        long long a;
        long long b;
        bool less;
    };
    // 1LL << 32 has 32 zero low bits, so a comparison cut to int would see 1 < 0 and fail the
    // first row. The last row does the same with low halves 1 and 0. Read as unsigned, -1 would be
    // the largest value. The pair 7, 7 must give false, as a strict weak ordering for sorting
    // requires.
    const OrderCase cases[] = {
        {1, 1LL << 32, true}, {1LL << 32, 1, false}, {-1, 0, true}, {0, -1, false}, {7, 7, false},
        {(1LL << 32) + 1, (1LL << 33), true},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " < " << c.b);
        FakeView a(c.a);
        FakeView b(c.b);
        EXPECT_EQ(c.less, qzViewPositionLess()(&a, &b));
    }
}

} // namespace
