/*
 * Runs qzLayoutInnerList on fake elements and checks the order it keeps, the positions it gives
 * and the dirty regions it reports. Tests with equal elements in one row build a RowFixture,
 * change its list, then compare order() with the expected element numbers and placedInOrder() with
 * the 110 pixel steps. Tests that need wrapping, justification or a batch-free copy set up their
 * own lists. The list is handed raw pointers while an Elements object owns the elements, so that
 * object has to live as long as the list is used.
 */
#include "LayoutTestElements.h"

#include "toolkit/ToBeImplementedException.h"
#include "toolkit/qzLayoutInnerList.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace {

// A list of 100x20 elements in one unwrapped row: element k stands at x = 110 * k.
struct RowFixture
{
    explicit RowFixture(int count, int listType = qzLayoutInnerList::LIST_FREE) : list(listType)
    {
        // The width is far more than the tests fill: five elements end at 4 * 110 + 100 = 540. So
        // nothing wraps and y stays 0.
        list.setSize(wxSize(10000, 1000));
        list.setHorizontalGap(10);
        list.setAlignment(0x01 | 0x08);
        // The settings come before the insertions because, outside a batch, an insertion places
        // its element at once.
        for (int k = 0; k < count; ++k)
            list.insertItem(elements.add(wxSize(100, 20)), -1, DirtyRegionPtr());
    }

    // Indexes into `elements` of the list's elements, in list order.
    std::vector<int> order() const
    {
        // Elements are matched by pointer. One that stood in the list twice would give its number
        // twice, and one unknown to `elements` would give none, so both faults change the length
        // of the result.
        std::vector<int> out;
        for (int i = 0; i < list.getItemCount(); ++i)
            for (size_t k = 0; k < elements.size(); ++k)
                if (list.getItem(i) == elements[k])
                    out.push_back(static_cast<int>(k));
        return out;
    }

    bool placedInOrder() const
    {
        // The expected x follows from the list index, not from the element number, so the check
        // holds after any reordering as long as the elements are 100 wide and the origin is (0,
        // 0). An empty list passes.
        for (int i = 0; i < list.getItemCount(); ++i)
            if (list.getItem(i)->getPosition() != wxPoint(110 * i, 0))
                return false;
        return true;
    }

    // Declared before the list, so it is destroyed after it and the list's pointers stay valid to
    // the end.
    Elements elements;
    qzLayoutInnerList list;
};

TEST(LayoutInnerList, InsertByTheTable)
{
    struct InsertCase
    {
        int index;
        int returned;
    };
    // With three elements in the list, -1, -5, 3 and 99 all append and report 3, while 0 and 1 put
    // the new element in front of the one that stood there.
    const InsertCase cases[] = {{-1, 3}, {3, 3}, {99, 3}, {-5, 3}, {0, 0}, {1, 1}};
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.index);
        // Each case gets a fresh list, so that earlier insertions do not shift the indexes.
        RowFixture f(3);
        FakeElement* added = f.elements.add(wxSize(100, 20));
        wxRegion dirty;
        EXPECT_EQ(c.returned, f.list.insertItem(added, c.index, &dirty));
        // The result has to be the place where the element really ended up: asking for 99 reports
        // 3, and 3 must then find it.
        EXPECT_EQ(added, f.list.getItem(c.returned));
        EXPECT_TRUE(f.placedInOrder());
        EXPECT_FALSE(dirty.IsEmpty());
    }
    // A null element is refused with -2 and leaves the count as it was.
    RowFixture f(1);
    EXPECT_EQ(-2, f.list.insertItem(nullptr, 0, DirtyRegionPtr()));
    EXPECT_EQ(1, f.list.getItemCount());
}

TEST(LayoutInnerList, RemoveByTheTable)
{
    struct RemoveCase
    {
        const char* name;
        int index;
        int count;
        int removed; // element number, -1 for none
        std::vector<int> order;
    };
    // Each case starts from the elements 0 to 3. Of the negative indexes -1 names the last
    // element, while -2 matches nothing. A count of 0 removes one element, as 1 does.
    const RemoveCase cases[] = {
        {"-1 removes the last", -1, 1, 3, {0, 1, 2}},
        {"count 0 removes one", 1, 0, 1, {0, 2, 3}},
        {"the first", 0, 1, 0, {1, 2, 3}},
        {"at the count: nothing", 4, 1, -1, {0, 1, 2, 3}},
        {"-2: nothing", -2, 1, -1, {0, 1, 2, 3}},
        {"outside the list with count 2: nothing, no throw", 9, 2, -1, {0, 1, 2, 3}},
    };
    for (const RemoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        RowFixture f(4);
        // The list hands the element back and does not delete it; f.elements still owns it.
        qzILayoutElement* removed = f.list.removeItem(c.index, c.count, DirtyRegionPtr());
        EXPECT_EQ(c.removed < 0 ? nullptr : f.elements[c.removed], removed);
        EXPECT_EQ(c.order, f.order());
        EXPECT_TRUE(f.placedInOrder());
    }
}

TEST(LayoutInnerList, RemovingMoreThanOneThrowsAndKeepsTheList)
{
    RowFixture f(4);
    // A plain try block instead of EXPECT_THROW, because the message is checked as well.
    try {
        f.list.removeItem(1, 2, DirtyRegionPtr());
        FAIL() << "no exception";
    } catch (const ToBeImplementedException& e) {
        // A find result of 0 means that the message begins with this text. The line number that
        // follows is left open, so moving code in the list's source does not break the test, but
        // the wording has to match letter by letter.
        EXPECT_EQ(0u, e.getMessage().find(L"ToBeImplementedError: Delete more than one item is not permited by now, "
                                          L"Need to be down At: .\\qzLayoutInnerList.cpp lineNo: "));
    }
    // The refusal has to come before anything is taken out, otherwise element 1 would be missing
    // here.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), f.order());
    EXPECT_TRUE(f.placedInOrder());
}

TEST(LayoutInnerList, MoveAndSwapByTheTable)
{
    struct MoveCase
    {
        const char* name;
        // Chooses the call: true runs swapItems(a, b), false runs moveItem(a, b).
        bool swap;
        int a;
        int b;
        std::vector<int> order;
    };
    // The index -1 means different things here. As a swap partner it names the last element, so
    // swapping -1 with 0 exchanges elements 4 and 0. As the target of a move it leads to the
    // front, and as the source of a move it does nothing. A move shifts the elements in between: 3
    // to 0 turns 0 1 2 3 4 into 3 0 1 2 4.
    const MoveCase cases[] = {
        {"move 3 to 0", false, 3, 0, {3, 0, 1, 2, 4}},
        {"move 1 to 99 ends last", false, 1, 99, {0, 2, 3, 4, 1}},
        {"move to -1 walks to the front", false, 2, -1, {2, 0, 1, 3, 4}},
        {"move from -1 does nothing", false, -1, 2, {0, 1, 2, 3, 4}},
        {"move onto itself", false, 2, 2, {0, 1, 2, 3, 4}},
        {"swap -1 with 0", true, -1, 0, {4, 1, 2, 3, 0}},
        {"swap outside the list", true, 0, 5, {0, 1, 2, 3, 4}},
        {"swap with itself", true, 1, 1, {0, 1, 2, 3, 4}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        RowFixture f(5);
        if (c.swap)
            f.list.swapItems(c.a, c.b, DirtyRegionPtr());
        else
            f.list.moveItem(c.a, c.b, DirtyRegionPtr());
        EXPECT_EQ(c.order, f.order());
        EXPECT_TRUE(f.placedInOrder());
    }
}

TEST(LayoutInnerList, SwappingEqualSizesExchangesPlacesAndMarksBothOldRectangles)
{
    RowFixture f(3);
    wxRegion dirty;
    // As both are 100x20, they can simply trade places, and nothing between them has to be laid
    // out again.
    f.list.swapItems(0, 2, &dirty);
    EXPECT_EQ(wxPoint(220, 0), f.elements[0]->position);
    EXPECT_EQ(wxPoint(0, 0), f.elements[2]->position);
    EXPECT_EQ(1, f.elements[1]->moves); // only its insertion placed it
    // With equal sizes the old rectangles are also the new ones, so two rectangles cover the whole
    // change. Element 1 at x = 110 must stay out.
    EXPECT_TRUE(dirty.IsEqual(regionOf({wxRect(0, 0, 100, 20), wxRect(220, 0, 100, 20)})));
}

TEST(LayoutInnerList, SwappingDifferentSizesLaysTheRangeOutAgain)
{
    RowFixture f(3);
    // The size is changed behind the list's back, so the relayout must follow before the swap. The
    // places become 0, 50 + 10 = 60 and 60 + 110 = 170.
    f.elements[0]->size = wxSize(50, 20);
    f.list.relayout(0, -1, DirtyRegionPtr(), false); // 0, 60, 170
    f.list.swapItems(0, 1, DirtyRegionPtr());
    // Element 1 now leads with its width of 100, so element 0 follows at 110 and element 2 at 110
    // + 50 + 10 = 170, where it already stood.
    EXPECT_EQ(wxPoint(0, 0), f.elements[1]->position);
    EXPECT_EQ(wxPoint(110, 0), f.elements[0]->position);
    EXPECT_EQ(wxPoint(170, 0), f.elements[2]->position);
}

// The row that took the removed element's place becomes the last row: it must lose the
// spreading of the full row it was, not keep part of it.
TEST(LayoutInnerList, RemovingFromAJustifiedRowReflowsItFromItsUnspreadPlaces)
{
    Elements elements(repeat(6, wxSize(100, 50)));
    qzLayoutInnerList list(qzLayoutInnerList::LIST_GRID);
    list.setSize(wxSize(600, 1000));
    list.setHorizontalGap(20);
    list.setJustify(true);
    list.setAlignment(0x01);
    for (size_t k = 0; k < elements.size(); ++k)
        list.insertItem(elements[k], -1, DirtyRegionPtr());
    // Five elements and four gaps take 5 * 100 + 4 * 20 = 580 of 600. The 20 left over are shared
    // by the four gaps, 5 each, which puts element 1 at 100 + 25 = 125. The sixth element does not
    // fit and wraps to y = 50.
    EXPECT_EQ(wxPoint(125, 0), elements[1]->position);
    EXPECT_EQ(wxPoint(0, 50), elements[5]->position);

    list.removeItem(3, 1, DirtyRegionPtr());
    // The five that remain form one row, which is now the last and is not spread: steps of 120
    // instead of 125.
    EXPECT_EQ((std::vector<wxPoint>{{0, 0}, {120, 0}, {240, 0}, {360, 0}, {480, 0}}), positionsOf(list.getItems()));
}

TEST(LayoutInnerList, ScrollMovesEveryElementInOneBatch)
{
    RowFixture f(3);
    f.list.setOrigin(wxPoint(5, 5));
    f.list.relayout(0, -1, DirtyRegionPtr(), false);
    wxRegion dirty;
    // The last argument decides whether the origin moves along. With false the elements go from y
    // 5 to -25 while the origin stays at (5, 5).
    f.list.scrollBy(0, -30, &dirty, false);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(wxPoint(5 + 110 * k, -25), f.elements[k]->position);
        // A batched move is one that came with a deferred batch handle. One per element means that
        // the scroll used a batch once and that the placing before it used none.
        EXPECT_EQ(1, f.elements[k]->batchedMoves);
    }
    EXPECT_EQ(wxPoint(5, 5), f.list.getOrigin());
    std::vector<wxRect> expected;
    // The dirty region holds the old and the new rectangle of each element, at y 5 and at y -25.
    for (int k = 0; k < 3; ++k) {
        expected.push_back(wxRect(5 + 110 * k, 5, 100, 20));
        expected.push_back(wxRect(5 + 110 * k, -25, 100, 20));
    }
    EXPECT_TRUE(dirty.IsEqual(regionOf(expected)));

    f.list.scrollBy(0, -30, DirtyRegionPtr(), true);
    EXPECT_EQ(wxPoint(5, -25), f.list.getOrigin());
    f.list.relayout(0, -1, DirtyRegionPtr(), false);
    // The elements were scrolled twice but the origin only once, so the relayout puts them at 5 -
    // 30 = -25, not at -55.
    EXPECT_EQ(wxPoint(5, -25), f.elements[0]->position);

    wxRegion none;
    // A scroll by nothing marks nothing dirty, even when the origin is to move along.
    f.list.scrollBy(0, 0, &none, true);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(wxPoint(5, -25), f.list.getOrigin());
}

TEST(LayoutInnerList, BatchDefersToOneRelayoutFromTheLowestChange)
{
    RowFixture f(4);
    f.list.beginUpdate();
    FakeElement* added = f.elements.add(wxSize(100, 20));
    EXPECT_EQ(4, f.list.insertItem(added, -1, DirtyRegionPtr()));
    f.list.removeItem(2, 1, DirtyRegionPtr());
    // The insertion happened at index 4 and the removal at 2; the lower one is kept, since
    // everything from there on may have to move.
    EXPECT_EQ(2, f.list.getDirtyFrom());
    // Inside the batch the new element is in the list but has not been placed.
    EXPECT_EQ(kUnplaced, added->position);
    EXPECT_FALSE(f.placedInOrder());
    // Equal sizes exchange places at once, batch or not; the indexes are still recorded.
    f.list.swapItems(3, 0, DirtyRegionPtr());
    EXPECT_EQ(0, f.list.getDirtyFrom());
    // The new element took over the place of element 0, which in turn received the unplaced
    // position. This is why the later relayout must start at 0.
    EXPECT_EQ(wxPoint(0, 0), added->position);

    wxRegion dirty;
    // Ending the batch does the postponed relayout and sets the lowest changed index back to -1,
    // which stands for no change.
    f.list.endUpdate(&dirty);
    EXPECT_FALSE(f.list.isUpdating());
    EXPECT_EQ(-1, f.list.getDirtyFrom());
    EXPECT_TRUE(f.placedInOrder());
    EXPECT_FALSE(dirty.IsEmpty());

    f.list.beginUpdate();
    // A scroll inside a batch records index 0, because it concerns the whole list.
    f.list.scrollBy(3, 0, DirtyRegionPtr(), false);
    EXPECT_EQ(0, f.list.getDirtyFrom());
    // With true as the last argument the relayout also closes the batch, so no endUpdate is needed
    // after it.
    f.list.relayout(0, -1, DirtyRegionPtr(), true);
    EXPECT_FALSE(f.list.isUpdating());
    EXPECT_EQ(-1, f.list.getDirtyFrom());

    // A higher index does not replace a lower one, so 5 after 3 leaves 3. Only -1 clears the mark.
    f.list.markDirtyFrom(3);
    f.list.markDirtyFrom(5);
    EXPECT_EQ(3, f.list.getDirtyFrom());
    f.list.markDirtyFrom(-1);
    EXPECT_EQ(-1, f.list.getDirtyFrom());
}

TEST(LayoutInnerList, CanFitByTheTable)
{
    struct FitCase
    {
        const char* name;
        int listType;
        bool unbounded;
        wxSize area;
        bool fits;
    };
    // Four elements in a row would need 4 * 100 + 3 * 20 = 460, more than the width of 450. The
    // fourth therefore wraps to y = 50 + 10 = 60 and ends at 110, which fits a height of 200 but
    // not one of 100.
    const FitCase cases[] = {
        {"free list always fits", qzLayoutInnerList::LIST_FREE, false, {450, 10}, true},
        {"unbounded row list always fits", qzLayoutInnerList::LIST_ROW, true, {450, 10}, true},
        {"bounded row: the fourth wraps to y 60 and fits 200", qzLayoutInnerList::LIST_ROW, false, {450, 200}, true},
        {"bounded row: the second row would end at 110", qzLayoutInnerList::LIST_ROW, false, {450, 100}, false},
        {"grid type measures as well", qzLayoutInnerList::LIST_GRID, false, {450, 100}, false},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Elements elements(repeat(3, wxSize(100, 50)));
        qzLayoutInnerList list(c.listType);
        list.setUnbounded(c.unbounded);
        list.setSize(c.area);
        list.setHorizontalGap(20);
        list.setVerticalGap(10);
        for (size_t k = 0; k < elements.size(); ++k)
            list.insertItem(elements[k], -1, DirtyRegionPtr());
        EXPECT_EQ(c.fits, list.canFit(wxSize(100, 50)));
        // Asking whether an element fits only measures; nothing is added to the list.
        EXPECT_EQ(3, list.getItemCount());
    }
}

TEST(LayoutInnerList, UnboundedRowListNeverWraps)
{
    // Starts with no elements, because the narrow width has to be set before the first insertion.
    RowFixture f(0, qzLayoutInnerList::LIST_ROW);
    f.list.setSize(wxSize(150, 100));
    // A new LIST_ROW list is unbounded, and a client width of -1 tells that there is no limit.
    EXPECT_EQ(-1, f.list.getClientSize().x);
    for (int k = 0; k < 4; ++k)
        f.list.insertItem(f.elements.add(wxSize(100, 20)), -1, DirtyRegionPtr());
    EXPECT_TRUE(f.placedInOrder());
    f.list.setUnbounded(false);
    f.list.relayout(0, -1, DirtyRegionPtr(), false);
    // Once bounded to 150, two elements need 210 and no longer share a row. No vertical gap is
    // set, so the second row starts at the element height of 20.
    EXPECT_EQ(wxPoint(0, 20), f.elements[1]->position);
}

TEST(LayoutInnerList, LookupsByTheTable)
{
    RowFixture f(3); // rectangles (0,0)-(100,20), (110,0)-(210,20), (220,0)-(320,20)
    // The lookups below report -2 for no match. Getting null for -2 keeps such a result from being
    // taken for the last element, which is -1.
    EXPECT_EQ(nullptr, f.list.getItem(-2));
    EXPECT_EQ(nullptr, f.list.getItem(-3));
    EXPECT_EQ(nullptr, f.list.getItem(3));
    EXPECT_EQ(f.elements[2], f.list.getItem(-1));
    EXPECT_EQ(nullptr, qzLayoutInnerList().getItem(-1));
    EXPECT_EQ(nullptr, qzLayoutInnerList().getItem(0));

    struct PointCase
    {
        wxPoint point;
        int at;
        int bottomLeft;
        int hit;
    };
    // The first two lookups want an exact corner: (110, 0) is the top left of element 1 and (110,
    // 20) its bottom left. The hit test counts the right and bottom edges in, so (100, 20) still
    // hits element 0 and (320, 20) element 2, while 321 is outside.
    const PointCase cases[] = {
        {{110, 0}, 1, -2, 1},  {{105, 10}, -2, -2, -2}, {{100, 20}, -2, -2, 0},
        {{110, 20}, -2, 1, 1}, {{320, 20}, -2, -2, 2},   {{321, 0}, -2, -2, -2},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point);
        EXPECT_EQ(c.at, f.list.findItemAt(c.point));
        EXPECT_EQ(c.bottomLeft, f.list.findItemByBottomLeft(c.point));
        EXPECT_EQ(c.hit, f.list.hitTest(c.point));
    }
    FakeElement stranger(wxSize(1, 1));
    EXPECT_EQ(1, f.list.indexOf(f.elements[1]));
    EXPECT_EQ(-2, f.list.indexOf(&stranger));
}

TEST(LayoutInnerList, InsertPositionsAndRowHeights)
{
    RowFixture f(3);
    f.list.setOrigin(wxPoint(7, 3));
    f.elements[1]->size = wxSize(100, 40);
    f.list.relayout(0, -1, DirtyRegionPtr(), false);
    const wxPoint origin(7, 3);
    struct PositionCase
    {
        int index;
        wxPoint expected;
    };
    // Index 2 gives the place of element 2, 7 + 220 = 227. Negative indexes give the place after
    // the last element, 7 + 330 = 337. Index 0 and those at or past the count give the origin.
    const PositionCase cases[] = {{0, origin}, {3, origin}, {9, origin}, {-1, {337, 3}}, {-4, {337, 3}}, {2, {227, 3}}};
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(c.expected, f.list.getInsertPosition(c.index));
    }
    EXPECT_EQ(wxPoint(0, 0), qzLayoutInnerList().getInsertPosition(-1));
    // The height expected at an index is that of the tallest element before it in the row: none
    // before 0, 20 from element 0 before 1, and 40 from element 1 when -1 takes in the whole row.
    // An index past the end gives 0.
    EXPECT_EQ(0, f.list.getRowHeightAt(0));
    EXPECT_EQ(20, f.list.getRowHeightAt(1));
    EXPECT_EQ(40, f.list.getRowHeightAt(-1));
    EXPECT_EQ(0, f.list.getRowHeightAt(9));
}

TEST(LayoutInnerList, RelayoutAtStartsWhereItIsTold)
{
    RowFixture f(3);
    EXPECT_EQ(3, f.list.relayoutAt(0, wxPoint(0, 50), -1, DirtyRegionPtr(), false));
    EXPECT_EQ(wxPoint(0, 50), f.elements[0]->position);
    EXPECT_EQ(wxPoint(220, 50), f.elements[2]->position);
    // A start index at the count or below 0 places nothing, and the result, the number of elements
    // placed, is 0.
    EXPECT_EQ(0, f.list.relayoutAt(3, wxPoint(0, 0), -1, DirtyRegionPtr(), false));
    EXPECT_EQ(0, f.list.relayoutAt(-1, wxPoint(0, 0), -1, DirtyRegionPtr(), false));
    // Only element 0 returns to y = 0. The others stay at y = 50, where the dirty region further
    // down expects their old rectangles.
    EXPECT_EQ(1, f.list.relayoutAt(0, wxPoint(0, 0), 1, DirtyRegionPtr(), false));

    // Past the first element the flow starts at `start` too; the elements before keep their places.
    wxRegion dirty;
    EXPECT_EQ(2, f.list.relayoutAt(1, wxPoint(500, 70), -1, &dirty, false));
    EXPECT_EQ(wxPoint(0, 0), f.elements[0]->position);
    EXPECT_EQ(wxPoint(500, 70), f.elements[1]->position);
    EXPECT_EQ(wxPoint(610, 70), f.elements[2]->position);
    EXPECT_TRUE(dirty.IsEqual(regionOf({wxRect(110, 50, 100, 20), wxRect(220, 50, 100, 20), wxRect(500, 70, 100, 20),
                                        wxRect(610, 70, 100, 20)})));
}

TEST(LayoutInnerList, TakeItemsRegionsAndRectangles)
{
    RowFixture f(3);
    wxRect rect(1, 2, 3, 4);
    // Both -1 and the count 3 as the end reach through the last element, whose right edge is 220 +
    // 100 = 320.
    f.list.getItemsRect(0, -1, rect);
    EXPECT_EQ(wxRect(0, 0, 320, 20), rect);
    f.list.getItemsRect(0, 3, rect);
    EXPECT_EQ(wxRect(0, 0, 320, 20), rect);

    wxRegion all;
    f.list.addItemsToRegion(&all);
    // The elements themselves, not their bounding box: the gaps between them stay out.
    EXPECT_TRUE(all.IsEqual(regionOf({wxRect(0, 0, 100, 20), wxRect(110, 0, 100, 20), wxRect(220, 0, 100, 20)})));
    EXPECT_FALSE(all.Contains(105, 10));

    // One entry is there beforehand to show that takeItems appends: 1 + 3 = 4. The list is
    // emptied, but the elements keep their positions.
    std::vector<qzILayoutElement*> out{f.elements[0]};
    EXPECT_TRUE(f.list.takeItems(out));
    EXPECT_EQ(4u, out.size());
    EXPECT_EQ(0, f.list.getItemCount());
    EXPECT_EQ(wxPoint(220, 0), f.elements[2]->position);
}

TEST(LayoutInnerList, AssignmentKeepsBatchAndUnboundedFlags)
{
    qzLayoutInnerList source(qzLayoutInnerList::LIST_GRID);
    source.setHorizontalGap(4);
    source.markDirtyFrom(2);
    source.beginUpdate();

    qzLayoutInnerList target(qzLayoutInnerList::LIST_ROW);
    target = source;
    EXPECT_EQ(qzLayoutInnerList::LIST_GRID, target.getListType());
    EXPECT_EQ(4, target.getHorizontalGap());
    EXPECT_EQ(2, target.getDirtyFrom());
    // These two flags are the target's own. The source is in a batch and the target is not, and
    // the target stays unbounded as it was created, although its type is now LIST_GRID.
    EXPECT_FALSE(target.isUpdating());
    EXPECT_TRUE(target.isUnbounded());
}

} // namespace
