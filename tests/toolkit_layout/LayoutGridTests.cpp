/*
 * Exercises the grids that remember how many elements each row holds while elements are inserted,
 * removed, batched or taken out. GridFixture configures a grid and appends equal cells, and the
 * tests compare row counts, cell lookup and positions after each change. The same fixture serves
 * the general, same-height and same-size grids; the last also derives a page shape and capacity
 * from a cell size. That cell size has to be set before capacity means anything, and several tests
 * check what holds until then.
 */
#include "LayoutTestElements.h"

#include "toolkit/qzGridOutOfBoundaryException.h"
#include "toolkit/qzSameSizeLayoutInnerGrid.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace {

// Entry r is the number of elements in row r. Comparisons wrap Rows{...} in parentheses, because
// the preprocessor would otherwise split the macro arguments at the commas.
typedef std::vector<int> Rows;

// 100x40 cells, gaps 20 and 10: three per row in 340, rows at y 0, 50 and 100.
template <class Grid>
struct GridFixture
{
    // Size, gaps and alignment come before the first add, since each insertion lays out at once.
    // The default height of 140 is exactly the bottom of the third row, 100 + 40.
    GridFixture(int count, const wxSize& area = wxSize(340, 140))
    {
        grid.setSize(area);
        grid.setHorizontalGap(20);
        grid.setVerticalGap(10);
        // The same bits as LEFT | TOP in the flow tests.
        grid.setAlignment(0x01 | 0x08);
        for (int k = 0; k < count; ++k)
            add(wxSize(100, 40));
    }
    // Appends only, as -1 inserts at the end. Tests that need another index create the element
    // through elements and call insertItem themselves.
    FakeElement* add(const wxSize& size)
    {
        FakeElement* e = elements.add(size);
        grid.insertItem(e, -1, DirtyRegionPtr());
        return e;
    }

    // Declared before grid so that it is destroyed after it; the grid holds plain pointers to
    // these elements.
    Elements elements;
    Grid grid;
};

TEST(LayoutGrid, InsertsKeepRowCounts)
{
    GridFixture<qzLayoutInnerGrid> f(8);
    EXPECT_EQ((Rows{3, 3, 2}), f.grid.getRowCounts());
    EXPECT_EQ(3, f.grid.getRowCount());
    EXPECT_EQ(3, f.grid.getFirstRowItemCount());
    EXPECT_EQ(2, f.grid.getRowItemCount(2));
    EXPECT_EQ(0, f.grid.getRowItemCount(3));
    EXPECT_EQ(0, f.grid.getRowItemCount(-1));
    EXPECT_EQ(wxPoint(120, 100), f.elements[7]->position);

    // Inserting in front shifts the others by one cell. The former last element goes from the
    // second to the third column of row 2, x 240, and fills that row.
    FakeElement* first = f.elements.add(wxSize(100, 40));
    f.grid.insertItem(first, 0, DirtyRegionPtr());
    EXPECT_EQ((Rows{3, 3, 3}), f.grid.getRowCounts());
    EXPECT_EQ(wxPoint(0, 0), first->position);
    EXPECT_EQ(wxPoint(240, 100), f.elements[7]->position);
}

TEST(LayoutGrid, IndexAtAndCellAccessByTheTable)
{
    GridFixture<qzLayoutInnerGrid> f(8);
    struct CellCase
    {
        int column;
        int row;
        int index;
    };
    // With three per row the index is row * 3 + column, so column 2 of row 1 is 5. Column 3 of row
    // 1 must not run on into index 6, which belongs to the next row, and column 2 of row 2 would
    // be index 8, one past the end. -2 means not found.
    const CellCase cases[] = {{2, 1, 5}, {3, 1, -2}, {0, 3, -2}, {0, 0, 0},  {1, 2, 7},
                              {2, 2, -2}, {-1, 0, -2}, {0, -1, -2}};
    for (const CellCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << ", " << c.row);
        EXPECT_EQ(c.index, f.grid.indexAt(c.column, c.row));
        if (c.index >= 0) {
            // The column comes first in both forms of access.
            EXPECT_EQ(f.elements[c.index], f.grid[c.column][c.row]);
            continue;
        }
        try {
            f.grid[c.column][c.row];
            ADD_FAILURE() << "no exception";
        } catch (const qzGridOutOfBoundaryException& e) {
            EXPECT_EQ(0u, e.getMessage().find(L"Error: qzLayoutInnerGrid access a invalid row or column number "
                                              L"At: .\\qzLayoutInnerGrid.cpp lineNo: "));
        }
    }
    EXPECT_EQ((Rows{3, 3, 2}), f.grid.getRowCounts());
}

TEST(LayoutGrid, TruncateRowCountsByTheTable)
{
    struct TruncateCase
    {
        int index;
        Rows after;
    };
    // Counts of the rows holding the elements before index: the end keeps every row.
    const TruncateCase cases[] = {{4, {3, 1}},    {-1, {3, 3, 2}}, {8, {3, 3, 2}},  {0, {0}},        {3, {3}},
                                  {6, {3, 3}},    {7, {3, 3, 1}},  {99, {3, 3, 2}}, {-5, {3, 3, 2}}};
    for (const TruncateCase& c : cases) {
        SCOPED_TRACE(c.index);
        // Truncation alters the grid's counts, so each case needs its own grid.
        GridFixture<qzLayoutInnerGrid> f(8);
        f.grid.truncateRowCounts(c.index);
        EXPECT_EQ(c.after, f.grid.getRowCounts());
    }
}

TEST(LayoutGrid, RemovingElementsLowersTheRowCounts)
{
    GridFixture<qzLayoutInnerGrid> f(8);
    f.grid.removeItem(-1, 1, DirtyRegionPtr());
    EXPECT_EQ((Rows{3, 3, 1}), f.grid.getRowCounts());
    f.grid.removeItem(-1, 1, DirtyRegionPtr());
    EXPECT_EQ((Rows{3, 3}), f.grid.getRowCounts());
    // Removing index 1 pulls the followers forward across the row boundary: element 3 leaves the
    // second row for x 240 in the first. The fixture's own list keeps its eight entries, so
    // f.elements indexes do not shift.
    f.grid.removeItem(1, 1, DirtyRegionPtr());
    EXPECT_EQ((Rows{3, 2}), f.grid.getRowCounts());
    EXPECT_EQ(wxPoint(120, 0), f.elements[2]->position);
    EXPECT_EQ(wxPoint(240, 0), f.elements[3]->position);
    while (f.grid.getItemCount() > 0)
        f.grid.removeItem(0, 1, DirtyRegionPtr());
    // A grid emptied by removal has no rows at all, unlike one truncated at 0.
    EXPECT_EQ(0, f.grid.getRowCount());
}

TEST(LayoutGrid, BatchedChangesKeepRowCountsAndCellAccess)
{
    enum Op
    {
        APPEND,
        REMOVE_LAST,
        REMOVE_FIRST,
        INSERT_FIRST
    };
    struct BatchCase
    {
        const char* name;
        std::vector<Op> ops;
        Rows after;
    };
    // The result depends on the net number of elements: 8 + 2 - 3 = 7 gives 3, 3, 1. Removals
    // reach into rows that earlier steps of the same batch changed, so stale counts would show up
    // here.
    const BatchCase cases[] = {
        {"remove the last two", {REMOVE_LAST, REMOVE_LAST}, {3, 3}},
        {"append then remove it", {APPEND, REMOVE_LAST}, {3, 3, 2}},
        {"append two, remove three", {APPEND, APPEND, REMOVE_LAST, REMOVE_LAST, REMOVE_LAST}, {3, 3, 1}},
        {"remove the last row and one more", {REMOVE_LAST, REMOVE_LAST, REMOVE_LAST}, {3, 2}},
        {"remove first and last", {REMOVE_FIRST, REMOVE_LAST}, {3, 3}},
        {"insert first, remove last", {INSERT_FIRST, REMOVE_LAST}, {3, 3, 2}},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture<qzLayoutInnerGrid> f(8);
        f.grid.beginUpdate();
        for (Op op : c.ops) {
            if (op == APPEND || op == INSERT_FIRST)
                f.grid.insertItem(f.elements.add(wxSize(100, 40)), op == APPEND ? -1 : 0, DirtyRegionPtr());
            else
                f.grid.removeItem(op == REMOVE_LAST ? -1 : 0, 1, DirtyRegionPtr());
        }
        f.grid.endUpdate(DirtyRegionPtr());
        EXPECT_EQ(c.after, f.grid.getRowCounts());
        int lastRow = static_cast<int>(c.after.size()) - 1;
        // The counts must agree with cell access: the last element sits in the last counted column
        // of the last row, and one step further right or down throws.
        EXPECT_EQ(f.grid.getItem(-1), f.grid[c.after.back() - 1][lastRow]);
        EXPECT_THROW(f.grid[c.after.back()][lastRow], qzGridOutOfBoundaryException);
        EXPECT_THROW(f.grid[0][lastRow + 1], qzGridOutOfBoundaryException);
    }
}

// The pointers move to the caller's vector and the row counts go with them. Counts left behind
// would let cell access reach elements that the grid no longer holds, and the next insertion would
// not start again at one row.
TEST(LayoutGrid, TakenItemsLeaveNoRows)
{
    GridFixture<qzLayoutInnerGrid> f(8);
    std::vector<qzILayoutElement*> out;
    EXPECT_TRUE(f.grid.takeItems(out));
    EXPECT_EQ(8u, out.size());
    EXPECT_EQ(0, f.grid.getRowCount());
    EXPECT_EQ(-2, f.grid.indexAt(0, 0)) << "not found";
    EXPECT_THROW(f.grid[0][0], qzGridOutOfBoundaryException);
    f.add(wxSize(100, 40));
    EXPECT_EQ((Rows{1}), f.grid.getRowCounts());
}

TEST(LayoutGrid, CanFitContinuesTheLastRowFirst)
{
    GridFixture<qzLayoutInnerGrid> f(8);
    // The third column of the last row is free, and 100 + 40 = 140 just meets the bottom. Asking
    // is a pure query, so the row counts must stay as they were.
    EXPECT_TRUE(f.grid.canFit(wxSize(100, 40)));
    EXPECT_FALSE(f.grid.canFit(wxSize(100, 41))); // in the last row it would pass the bottom
    EXPECT_EQ((Rows{3, 3, 2}), f.grid.getRowCounts());
    f.add(wxSize(100, 40));
    EXPECT_FALSE(f.grid.canFit(wxSize(100, 40))); // a fourth row would start at 150
    EXPECT_TRUE(GridFixture<qzLayoutInnerGrid>(0).grid.canFit(wxSize(340, 140)));
}

TEST(LayoutGrid, JustifyLastRowSpreadsOnlyTheLastRowAndOnlyOnce)
{
    GridFixture<qzLayoutInnerGrid> off(8);
    wxRegion none;
    // Without justification set, the call has no effect.
    off.grid.justifyLastRow(&none);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(wxPoint(120, 100), off.elements[7]->position);

    GridFixture<qzLayoutInnerGrid> f(0);
    f.grid.setJustify(true);
    for (int k = 0; k < 8; ++k)
        f.add(wxSize(100, 40));
    wxRegion dirty;
    f.grid.justifyLastRow(&dirty);
    EXPECT_EQ(wxPoint(0, 100), f.elements[6]->position);
    // The two elements leave 340 - 200 = 140 between them, so the second starts at 240. The full
    // rows need 340 already and have nothing to spread. Only the element that moved appears in the
    // region, with its old and new rectangle.
    EXPECT_EQ(wxPoint(240, 100), f.elements[7]->position); // ends on the right edge, 340
    EXPECT_EQ(wxPoint(120, 50), f.elements[4]->position);
    EXPECT_TRUE(dirty.IsEqual(regionOf({wxRect(120, 100, 100, 40), wxRect(240, 100, 100, 40)})));

    wxRegion again;
    // A second call must find the row already spread and add nothing.
    f.grid.justifyLastRow(&again);
    EXPECT_TRUE(again.IsEmpty());
    EXPECT_EQ((Rows{3, 3, 2}), f.grid.getRowCounts());

    GridFixture<qzLayoutInnerGrid> empty(0);
    empty.grid.setJustify(true);
    empty.grid.setPartialRowAllowed(true);
    wxRegion nothing;
    empty.grid.justifyLastRow(&nothing);
    EXPECT_TRUE(nothing.IsEmpty());
}

TEST(LayoutGrid, SameHeightRowHeightOnlyGrows)
{
    GridFixture<qzSameHeightLayoutInnerGrid> f(0, wxSize(1000, 1000));
    struct HeightStep
    {
        int height;
        int rowHeight;
    };
    // The row height is the largest seen so far, so the 20-high element leaves it at 50. The five
    // elements need 580 of 1000 and share row 0.
    const HeightStep steps[] = {{30, 30}, {35, 35}, {40, 40}, {50, 50}, {20, 50}};
    for (const HeightStep& s : steps) {
        SCOPED_TRACE(s.height);
        f.add(wxSize(100, s.height));
        EXPECT_EQ(s.rowHeight, f.grid.getRowHeight());
        EXPECT_EQ(s.rowHeight, f.grid.getRowHeightAt(0));
    }

    GridFixture<qzSameHeightLayoutInnerGrid> batch(0, wxSize(1000, 1000));
    // Within a batch the heights are collected together, and the result must equal that of single
    // insertions.
    batch.grid.beginUpdate();
    for (int h : {30, 35, 40})
        batch.add(wxSize(100, h));
    batch.grid.endUpdate(DirtyRegionPtr());
    EXPECT_EQ(40, batch.grid.getRowHeight());
}

TEST(LayoutGrid, SameHeightInsertPositionsAndRowCounts)
{
    GridFixture<qzSameHeightLayoutInnerGrid> f(8);
    const wxPoint origin(0, 0);
    EXPECT_EQ(origin, f.grid.getInsertPosition(0));
    EXPECT_EQ(origin, f.grid.getInsertPosition(8));
    EXPECT_EQ(wxPoint(240, 100), f.grid.getInsertPosition(-1));
    EXPECT_EQ(wxPoint(120, 0), f.grid.getInsertPosition(1));
    // A position follows the element before it without wrapping: 240 + 100 + 20 = 360, although
    // the area ends at 340. Appending is asked for with -1; the index 8, equal to the count, gives
    // the origin.
    EXPECT_EQ(wxPoint(360, 0), f.grid.getInsertPosition(3));

    // Four cells need 4 * 100 + 3 * 20 = 460. The new size alone regroups the rows, with no
    // explicit relayout.
    f.grid.setSize(wxSize(460, 140));
    EXPECT_EQ((Rows{4, 4}), f.grid.getRowCounts());
}

TEST(LayoutGrid, SameSizeCellSizeByTheTable)
{
    struct CellCase
    {
        const char* name;
        wxSize area;
        bool partialRow;
        int columns;
        int rows;
        int capacity;
    };
    // Capacity is columns times rows. When the client area is missing it is -1 while both factors
    // are 0, so a test for room must ask for more than 0, not for a nonzero value.
    const CellCase cases[] = {
        {"340x100 holds 3 x 2", {340, 100}, false, 3, 2, 6},
        {"330 wide holds 2 per row", {330, 100}, false, 2, 2, 4},
        {"partial rows start a third row at 100 - 1", {340, 101}, true, 3, 3, 9},
        {"no client width", {-1, 100}, false, 0, 0, -1},
        {"no client height", {340, -1}, false, 0, 0, -1},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture<qzSameSizeLayoutInnerGrid> f(0, c.area);
        f.grid.setPartialRowAllowed(c.partialRow);
        f.grid.setCellSize(wxSize(100, 40));
        EXPECT_EQ(c.columns, f.grid.getColumnCount());
        EXPECT_EQ(c.rows, f.grid.getPageRowCount());
        EXPECT_EQ(c.capacity, f.grid.getCapacity());
        EXPECT_EQ(c.capacity > 0, f.grid.canFit(wxSize(100, 40)));
    }
}

TEST(LayoutGrid, SameSizePageFillsToItsCapacity)
{
    GridFixture<qzSameSizeLayoutInnerGrid> f(0, wxSize(340, 100));
    EXPECT_FALSE(f.grid.canFit(wxSize(100, 40))); // no cell size yet
    f.grid.setCellSize(wxSize(100, 40));
    for (int k = 0; k < 6; ++k) {
        EXPECT_TRUE(f.grid.canFit(wxSize(100, 40)));
        f.add(wxSize(100, 40));
    }
    EXPECT_FALSE(f.grid.canFit(wxSize(100, 40)));
    // The grid accepts the seventh element but neither places it nor counts it in a row, so a row
    // count total can be lower than the number of items.
    f.add(wxSize(100, 40)); // the seventh does not fit the page
    EXPECT_EQ(kUnplaced, f.elements[6]->position);
    EXPECT_EQ((Rows{3, 3}), f.grid.getRowCounts());
    f.grid.updateRowCounts();
    EXPECT_EQ((Rows{3, 3}), f.grid.getRowCounts());
    EXPECT_FALSE(f.grid.canFit(wxSize(100, 41)));

    GridFixture<qzSameSizeLayoutInnerGrid> empty(0, wxSize(340, 100));
    empty.grid.setCellSize(wxSize(100, 40));
    // Recounting with a cell size but no elements gives no rows.
    empty.grid.updateRowCounts();
    EXPECT_EQ(0, empty.grid.getRowCount());

    GridFixture<qzSameSizeLayoutInnerGrid> missing(0, wxSize(340, 100));
    missing.grid.setCellSize(wxSize(100, 40));
    // Without a client width a new cell size is refused and the earlier one stays, but canFit
    // still answers false.
    missing.grid.setSize(wxSize(-1, 100));
    missing.grid.setCellSize(wxSize(50, 40));
    EXPECT_EQ(wxSize(100, 40), missing.grid.getCellSize());
    EXPECT_FALSE(missing.grid.canFit(wxSize(100, 40)));
}

// A negative part in the cell size means that it is not fixed. Both parts negative give general
// flow; only the height negative gives rows of a common, measured height.
TEST(LayoutGrid, SameSizeWithoutACellSizeActsAsTheOtherGrids)
{
    GridFixture<qzSameSizeLayoutInnerGrid> general(8);
    general.grid.setCellSize(wxSize(-1, -1));
    EXPECT_TRUE(general.grid.canFit(wxSize(100, 40)));
    EXPECT_FALSE(general.grid.canFit(wxSize(100, 41)));
    general.grid.relayout(0, -1, DirtyRegionPtr(), false);
    EXPECT_EQ((Rows{3, 3, 2}), general.grid.getRowCounts());

    GridFixture<qzSameSizeLayoutInnerGrid> sameHeight(8);
    sameHeight.grid.setCellSize(wxSize(100, -1));
    // The height stays unknown at -1 until relayout has measured the elements, yet canFit already
    // works.
    EXPECT_EQ(-1, sameHeight.grid.getRowHeight());
    EXPECT_TRUE(sameHeight.grid.canFit(wxSize(100, 40)));
    sameHeight.grid.relayout(0, -1, DirtyRegionPtr(), false);
    EXPECT_EQ(40, sameHeight.grid.getRowHeight());
    EXPECT_EQ((Rows{3, 3, 2}), sameHeight.grid.getRowCounts());
}

TEST(LayoutGrid, AssignmentCopiesRowCountsAndPageShape)
{
    GridFixture<qzSameSizeLayoutInnerGrid> f(4, wxSize(340, 100));
    f.grid.setCellSize(wxSize(100, 40));
    // Relayout brings the counts in line with the cell size before they are copied: four elements
    // make 3 and 1. The copy shares the element pointers with the fixture, which was declared
    // first and outlives it.
    f.grid.relayout(0, -1, DirtyRegionPtr(), false);
    qzSameSizeLayoutInnerGrid copy;
    copy = f.grid;
    EXPECT_EQ((Rows{3, 1}), copy.getRowCounts());
    EXPECT_EQ(6, copy.getCapacity());
    EXPECT_EQ(3, copy.getColumnCount());
    EXPECT_EQ(wxSize(100, 40), copy.getCellSize());
    EXPECT_EQ(4, copy.getItemCount());
}

} // namespace
