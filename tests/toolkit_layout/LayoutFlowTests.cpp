/*
 * Pins down how qzLayoutFormat flows elements into rows: wrapping, gaps, alignment, justification,
 * page limits and the reported repaint region. A typical test creates the fake elements,
 * configures a format, hands it the element pointers through getItems() and calls layout, then
 * compares positions and the returned count. Settings must be in place before layout runs, because
 * the positions are computed from them. The free functions for fitting cells and measuring rows
 * are called directly with similar sizes, so their numbers can be compared with those of the
 * format.
 */
#include "LayoutTestElements.h"

#include "toolkit/ToBeImplementedException.h"
#include "toolkit/qzConstSizeObject.h"
#include "toolkit/qzLayoutFormat.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace {

// One horizontal and one vertical bit are combined into an alignment. The bare 36 passed in some
// calls is HCENTRE | VCENTRE, 0x04 + 0x20.
enum
{
    LEFT = 0x01,
    RIGHT = 0x02,
    HCENTRE = 0x04,
    TOP = 0x08,
    BOTTOM = 0x10,
    VCENTRE = 0x20
};

// One layout run with its outcome. expected holds one point for each entry of sizes, with
// kUnplaced for elements that the page had no room for, and settled is the value layout returns,
// which leaves those elements out.
struct FlowCase
{
    const char* name;
    wxSize area;
    int hGap;
    int vGap;
    bool justify;
    int alignment;
    bool onePage;
    bool partialRow;
    std::vector<wxSize> sizes;
    std::vector<wxPoint> expected;
    int settled;
};

qzLayoutFormat makeFormat(const wxSize& area, const qzMargins& margins, int hGap, int vGap, bool justify,
                          int alignment, bool onePage, bool partialRow)
{
    qzLayoutFormat format;
    format.setSize(area);
    format.setMargins(margins);
    format.setHorizontalGap(hGap);
    format.setVerticalGap(vGap);
    format.setJustify(justify);
    format.setAlignment(alignment);
    format.setOnePage(onePage);
    format.setPartialRowAllowed(partialRow);
    return format;
}

TEST(LayoutFlow, PlacesRowsByTheTable)
{
    const wxSize w100(100, 50);
    // Without justification a row takes elements while widths plus gaps fit: 3 * 100 + 2 * 20 =
    // 340 fits 350, a fourth would need 460. With justification, five elements use 580 of 600; the
    // 20 left over make a step of 5 for each of the four gaps, so the pitch is 125. Centre adds
    // half a step, 2.5 rounded to 3, giving 128, and right adds the full 5, giving 130. The outer
    // elements stay at 0 and 500. The 450-wide elements force a second row, because a last row is
    // not spread.
    const FlowCase cases[] = {
        {"three 100-wide fit 350, the fourth wraps", {350, 1000}, 20, 10, false, LEFT | TOP, true, false,
         repeat(4, w100), {{0, 0}, {120, 0}, {240, 0}, {0, 60}}, 4},
        {"justified left: the first row spreads, the last row does not", {600, 1000}, 20, 0, true, LEFT, true, false,
         repeat(6, w100), {{0, 0}, {125, 0}, {250, 0}, {375, 0}, {500, 0}, {0, 50}}, 6},
        {"justified centre: middle elements sit step/2 into their cells", {600, 1000}, 20, 0, true, HCENTRE | TOP,
         true, false, repeat(6, w100), {{0, 0}, {128, 0}, {253, 0}, {378, 0}, {500, 0}, {0, 50}}, 6},
        {"justified right: middle elements sit a full step in", {600, 1000}, 20, 0, true, RIGHT | TOP, true, false,
         repeat(6, w100), {{0, 0}, {130, 0}, {255, 0}, {380, 0}, {500, 0}, {0, 50}}, 6},
        {"bottom alignment: bottoms on the row's bottom, next row below the tallest", {320, 1000}, 10, 5, false,
         LEFT | BOTTOM, true, false, {{100, 30}, {100, 50}, {100, 40}, {100, 20}},
         {{0, 20}, {110, 0}, {220, 10}, {0, 55}}, 4},
        {"vertical centre rounds halves away from zero", {1000, 1000}, 0, 0, false, LEFT | VCENTRE, true, false,
         {{10, 30}, {10, 50}, {10, 45}}, {{0, 10}, {10, 0}, {20, 3}}, 3},
        {"the first horizontal flag wins", {600, 1000}, 20, 0, true, LEFT | RIGHT | HCENTRE | TOP, true, false,
         repeat(6, w100), {{0, 0}, {125, 0}, {250, 0}, {375, 0}, {500, 0}, {0, 50}}, 6},
        {"one page: one pixel below the bottom is not placed", {100, 100}, 0, 0, false, LEFT | TOP, true, false,
         {{100, 50}, {100, 51}}, {{0, 0}, kUnplaced}, 1},
        {"one page with partial rows: a row started above the bottom is placed", {100, 100}, 0, 0, false, LEFT | TOP,
         true, true, {{100, 50}, {100, 51}, {100, 10}}, {{0, 0}, {0, 50}, kUnplaced}, 2},
        {"one page off: rows go on below the area", {100, 100}, 0, 0, false, LEFT | TOP, false, false,
         repeat(3, w100), {{0, 0}, {0, 50}, {0, 100}}, 3},
        {"an element wider than the area stands alone on its row", {100, 1000}, 0, 0, false, LEFT | TOP, false, false,
         {{150, 20}, {50, 20}, {50, 20}}, {{0, 0}, {0, 20}, {50, 20}}, 3},
        {"a wide element with no vertical gap on one page still ends", {100, 30}, 0, 0, false, LEFT | TOP, true, false,
         {{150, 20}, {50, 20}}, {{0, 0}, kUnplaced}, 1},
        {"a wide element is never justified", {100, 1000}, 0, 0, true, HCENTRE | TOP, false, false,
         {{150, 20}, {50, 20}}, {{0, 0}, {0, 20}}, 2},
        {"a justified row of one element stays inside the area", {400, 1000}, 0, 0, true, HCENTRE | TOP, true, false,
         {{100, 20}, {450, 20}}, {{150, 0}, {0, 20}}, 2},
        {"a justified row of one element aligned right ends at the right edge", {400, 1000}, 0, 0, true, RIGHT | TOP,
         true, false, {{100, 20}, {450, 20}}, {{300, 0}, {0, 20}}, 2},
        {"zero-width elements never wrap", {10, 10}, 0, 0, false, LEFT | TOP, true, false, repeat(3, wxSize(0, 5)),
         {{0, 0}, {0, 0}, {0, 0}}, 3},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        Elements elements(c.sizes);
        qzLayoutFormat format =
            makeFormat(c.area, qzMargins(), c.hGap, c.vGap, c.justify, c.alignment, c.onePage, c.partialRow);
        // The format works on raw pointers. elements is declared before it and therefore destroyed
        // after it, so the pointers stay valid for the format's whole life.
        format.getItems() = elements.pointers();
        wxRegion dirty;
        // A last index of -1 means up to the end of the list. The final argument selects measuring
        // only; false lets the elements move.
        EXPECT_EQ(c.settled, format.layout(0, -1, &dirty, false));
        EXPECT_EQ(c.expected, positionsOf(format.getItems()));
    }
}

// Measuring must return the same count as a real pass, yet leave the elements and the repaint
// region alone. Justification is on, so the spreading step is covered by this rule as well.
TEST(LayoutFlow, MeasuringCountsButMovesNothing)
{
    Elements elements(repeat(4, wxSize(100, 50)));
    qzLayoutFormat format;
    format.setSize(wxSize(350, 1000));
    format.setHorizontalGap(20);
    format.setJustify(true);
    format.getItems() = elements.pointers();
    wxRegion dirty;
    EXPECT_EQ(4, format.layout(0, -1, &dirty, true));
    EXPECT_TRUE(dirty.IsEmpty());
    for (size_t i = 0; i < elements.size(); ++i)
        EXPECT_EQ(0, elements[i]->moves);
}

TEST(LayoutFlow, OriginAndMarginsShiftTheContent)
{
    Elements elements(repeat(3, wxSize(50, 10)));
    qzLayoutFormat format;
    // 113 - 3 leaves 110, exactly 50 + 10 + 50, so the third element wraps. It lands at y 14: top
    // margin 4 plus row height 10.
    format.setSize(wxSize(113, 100)); // client width 110 holds two
    format.setMargins(qzMargins(3, 4, 0, 0));
    format.setHorizontalGap(10);
    format.setAlignment(LEFT | TOP);
    format.getItems() = elements.pointers();
    EXPECT_EQ(wxPoint(3, 4), format.getContentOrigin());
    EXPECT_EQ(wxSize(110, 96), format.getClientSize());
    format.layout(0, -1, DirtyRegionPtr(), false);
    EXPECT_EQ((std::vector<wxPoint>{{3, 4}, {63, 4}, {3, 14}}), positionsOf(format.getItems()));
}

// An element that already stands at its target is not moved and adds nothing to the region. One
// that moves adds the rectangle it left and the one it now covers, since both need repainting.
TEST(LayoutFlow, DirtyRegionHoldsOldAndNewRectanglesOfMovedElementsOnly)
{
    Elements elements;
    elements.add(wxSize(100, 20), wxPoint(0, 0));   // already in place
    elements.add(wxSize(100, 20), wxPoint(500, 0)); // moves to (100, 0)
    qzLayoutFormat format;
    format.setSize(wxSize(1000, 100));
    format.setAlignment(LEFT | TOP);
    format.getItems() = elements.pointers();

    wxRegion dirty;
    EXPECT_EQ(2, format.layout(0, -1, &dirty, false));
    EXPECT_EQ(0, elements[0]->moves);
    EXPECT_TRUE(dirty.IsEqual(regionOf({wxRect(500, 0, 100, 20), wxRect(100, 0, 100, 20)})));

    // A fresh region, so whatever it holds would come from the second pass. With nothing out of
    // place that pass still returns 2: the result counts settled elements, not moves.
    wxRegion again;
    EXPECT_EQ(2, format.layout(0, -1, &again, false));
    EXPECT_TRUE(again.IsEmpty());
    EXPECT_EQ(1, elements[1]->moves);
}

// Bad ranges are rejected as a whole and not clipped. With two elements, a last index of 3 returns
// 0 and places neither, although indexes 0 and 1 exist. The same region goes through each call, so
// the closing check that it is empty covers them together.
TEST(LayoutFlow, EmptyListAndRangesOutsideItDoNothing)
{
    qzLayoutFormat empty;
    wxRegion dirty;
    EXPECT_EQ(0, empty.layout(0, -1, &dirty, false));
    EXPECT_EQ(0, empty.layout(-1, 5, &dirty, false));
    EXPECT_TRUE(dirty.IsEmpty());

    Elements elements(repeat(2, wxSize(10, 10)));
    qzLayoutFormat format;
    format.setSize(wxSize(100, 100));
    format.getItems() = elements.pointers();
    EXPECT_EQ(0, format.layout(0, 3, &dirty, false));
    EXPECT_EQ(0, format.layout(3, -1, &dirty, false));
    EXPECT_EQ(0, flowLayoutRange(format.getItems(), wxPoint(0, 0), 0, 0, wxSize(100, 100), &dirty, false, 36, -1,
                                 -1, -1, true, false, false, nullptr, nullptr));
    EXPECT_EQ(0, flowLayoutRange(format.getItems(), wxPoint(0, 0), 0, 0, wxSize(100, 100), &dirty, false, 36, 2,
                                 -1, 1, true, false, false, nullptr, nullptr));
    EXPECT_TRUE(dirty.IsEmpty());
    EXPECT_EQ(kUnplaced, elements[0]->position);
}

// A row's height can change when an element joins it, so starting at index 2 must still reach back
// to the row's first element. The 30-high elements begin at y 0; the 50-high newcomer raises the
// row, and bottom alignment moves them to 50 - 30 = 20.
TEST(LayoutFlow, RelayoutFromMidRowRealignsTheEarlierElementsOfThatRow)
{
    Elements elements(repeat(2, wxSize(100, 30)));
    qzLayoutFormat format;
    format.setSize(wxSize(1000, 1000));
    format.setHorizontalGap(10);
    format.setAlignment(LEFT | BOTTOM);
    format.getItems() = elements.pointers();
    format.layout(0, -1, DirtyRegionPtr(), false);

    // Adding to the list through getItems() places nothing by itself, so layout has to follow.
    format.getItems().push_back(elements.add(wxSize(100, 50)));
    // Returns 3 although only one element was new: the result counts from the start of the list,
    // not from the first index passed.
    EXPECT_EQ(3, format.layout(2, -1, DirtyRegionPtr(), false));
    EXPECT_EQ((std::vector<wxPoint>{{0, 20}, {110, 20}, {220, 0}}), positionsOf(format.getItems()));
}

// Laying a justified row out again from its middle must not move it further.
TEST(LayoutFlow, RelayoutOfAJustifiedRowFromItsMiddleIsStable)
{
    // Elements 0 to 4 form the spread row, so 1 and 3 start inside it, 4 at its last element and 5
    // in the row after it. If the 5 pixel step were added to positions that already contain it,
    // the elements would drift right on each pass.
    for (int from : {1, 3, 4, 5}) {
        SCOPED_TRACE(from);
        Elements elements(repeat(6, wxSize(100, 50)));
        qzLayoutFormat format;
        format.setSize(wxSize(600, 1000));
        format.setHorizontalGap(20);
        format.setJustify(true);
        format.setAlignment(LEFT | TOP);
        format.getItems() = elements.pointers();
        format.layout(0, -1, DirtyRegionPtr(), false);
        const std::vector<wxPoint> settled = positionsOf(format.getItems());

        wxRegion dirty;
        format.layout(from, -1, &dirty, false);
        EXPECT_EQ(settled, positionsOf(format.getItems()));
        EXPECT_TRUE(dirty.IsEmpty());
    }
}

TEST(LayoutFlow, UnknownFormatOptionThrowsAndMovesNothing)
{
    Elements elements(repeat(2, wxSize(10, 10)));
    qzLayoutFormat format;
    format.setSize(wxSize(100, 100));
    // An option without an implementation is reported when layout runs, not when it is set, and
    // before an element has been moved.
    format.setFormatOption(2);
    format.getItems() = elements.pointers();
    try {
        format.layout(0, -1, DirtyRegionPtr(), false);
        // FAIL returns from the test, so the position check below runs only after the exception
        // was caught.
        FAIL() << "no exception";
    } catch (const ToBeImplementedException& e) {
        const std::wstring text = e.getMessage();
        // Position 0 makes this a prefix match. The text is compared letter for letter, while the
        // number after lineNo may change freely.
        EXPECT_EQ(0u, text.find(L"ToBeImplementedError: Invalid format option, we haven't impelemented it yet. "
                                L"At: .\\qzLayoutFormat.cpp lineNo: "));
    }
    EXPECT_EQ(kUnplaced, elements[0]->position);
}

TEST(LayoutFlow, CountFitByTheTable)
{
    struct FitCase
    {
        const char* name;
        wxSize area;
        qzMargins margins;
        int hGap;
        int vGap;
        bool onePage;
        bool partialRow;
        wxSize cell;
        int expected;
    };
    // Three cells need 3 * 100 + 2 * 20 = 340, so 330 holds two. Two rows need 40 + 10 + 40 = 90,
    // and a third would start at 100 and end at 140: it counts only when partial rows are allowed
    // and its top lies inside the area, as in a height of 101. A cell wider than the area still
    // gets one place per row, but one taller than the page gets none. Without a page limit nothing
    // stops the count except the number of probes, qzFitProbeCount.
    const FitCase cases[] = {
        {"340 wide holds 3 per row, 100 high 2 rows", {340, 100}, {}, 20, 10, true, false, {100, 40}, 6},
        {"330 wide holds 2 per row", {330, 100}, {}, 20, 10, true, false, {100, 40}, 4},
        {"margins shrink the client area", {350, 110}, {5, 5, 5, 5}, 20, 10, true, false, {100, 40}, 6},
        {"partial rows let the third row start at 100 - 1", {340, 101}, {}, 20, 10, true, true, {100, 40}, 9},
        {"partial rows off: the third row at 100 does not fit 101", {340, 101}, {}, 20, 10, true, false, {100, 40}, 6},
        {"a cell wider than the area takes a row of its own", {340, 100}, {}, 20, 10, true, false, {400, 40}, 2},
        {"a cell taller than the area does not fit", {340, 100}, {}, 20, 10, true, false, {100, 101}, 0},
        {"no client width", {-1, 100}, {}, 20, 10, true, false, {100, 40}, 0},
        {"no client height", {340, -1}, {}, 20, 10, true, false, {100, 40}, 0},
        {"without one page every probe counts", {340, 100}, {}, 20, 10, false, false, {100, 40}, qzFitProbeCount},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        qzLayoutFormat format =
            makeFormat(c.area, c.margins, c.hGap, c.vGap, false, 36, c.onePage, c.partialRow);
        // No element was added to the format, so the answer comes from its settings and the cell
        // size alone.
        EXPECT_EQ(c.expected, format.countFit(c.cell));
    }
}

// The vector receives one entry per row, and the return value is their sum, 3 + 3.
TEST(LayoutFlow, CountFixedCellsReportsCellsPerRow)
{
    std::vector<int> rows;
    EXPECT_EQ(6, countFixedCells(wxPoint(0, 0), wxSize(100, 40), wxSize(340, 100), 20, 10, true, false, rows, 36));
    EXPECT_EQ((std::vector<int>{3, 3}), rows);
}

// findRowExtent searches back from the last index to the start of that row. The second row has
// tops at 50, 50 and 60, so a row cannot be recognised by equal y values.
TEST(LayoutFlow, FindRowExtentAndMeasureRow)
{
    Elements elements;
    elements.add(wxSize(100, 40), wxPoint(0, 0));
    elements.add(wxSize(100, 20), wxPoint(0, 50));  // second row
    elements.add(wxSize(100, 30), wxPoint(110, 50));
    elements.add(wxSize(100, 10), wxPoint(220, 60));
    const auto items = elements.pointers();

    struct ExtentCase
    {
        const char* name;
        int first;
        int last;
        int initial;
        int height;
        int rowFirst;
        int tallest;
    };
    // The initial height is a lower bound: 35 beats the tallest element of 30, and then no tallest
    // index is written. An index outside the list returns the initial height and leaves both
    // outputs alone, whereas the empty range 3 to 2 still writes its first index.
    const ExtentCase cases[] = {
        {"the last row", 0, -1, 0, 30, 1, 2},
        {"the first row", 0, 0, 0, 40, 0, 0},
        {"bounded by first", 2, 3, 0, 30, 2, 2},
        {"initial height wins", 0, -1, 35, 35, 1, -7},
        {"last beyond the list", 0, 4, 5, 5, -7, -7},
        {"negative first", -1, 2, 5, 5, -7, -7},
        {"empty range", 3, 2, 0, 0, 3, -7},
    };
    for (const ExtentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // -7 is no valid index, so finding it afterwards proves that the function did not write
        // the output.
        int rowFirst = -7;
        int tallest = -7;
        EXPECT_EQ(c.height, findRowExtent(items, c.first, c.last, c.initial, &rowFirst, &tallest));
        EXPECT_EQ(c.rowFirst, rowFirst);
        EXPECT_EQ(c.tallest, tallest);
    }

    int height = 0;
    int rowFirst = 0;
    wxPoint next(-1, -1);
    // The next free place is the last element's right edge plus the gap, 220 + 100 + 10 = 330. Its
    // y is the row's top, 50, not the 60 of the last element.
    measureRow(items, 0, 3, &height, &rowFirst, &next, 10, 0);
    EXPECT_EQ(30, height);
    EXPECT_EQ(1, rowFirst);
    EXPECT_EQ(wxPoint(330, 50), next);

    wxPoint untouched(-1, -1);
    // An empty range leaves the next position as it was, and outputs that are not wanted may be
    // null.
    measureRow(items, 3, 2, nullptr, nullptr, &untouched, 10, 0);
    EXPECT_EQ(wxPoint(-1, -1), untouched);
}

// The copy holds the same element pointers, not new elements. Laying out either format would
// therefore move the elements seen by both, and they must outlive both.
TEST(LayoutFlow, AssignmentCopiesSettingsAndElementPointers)
{
    Elements elements(repeat(2, wxSize(10, 10)));
    qzLayoutFormat source;
    source.setSize(wxSize(300, 200));
    source.setHorizontalGap(7);
    source.setVerticalGap(9);
    source.setJustify(true);
    source.setAlignment(LEFT);
    source.setMargins(qzMargins(1, 2, 3, 4));
    source.setPartialRowAllowed(true);
    source.getItems() = elements.pointers();

    qzLayoutFormat copy;
    copy = source;
    EXPECT_EQ(source.getSize(), copy.getSize());
    EXPECT_EQ(7, copy.getHorizontalGap());
    EXPECT_EQ(9, copy.getVerticalGap());
    EXPECT_TRUE(copy.isJustify());
    EXPECT_EQ(LEFT, copy.getAlignment());
    EXPECT_EQ(2, copy.getMargins().top);
    EXPECT_TRUE(copy.isPartialRowAllowed());
    EXPECT_EQ(source.getItems(), copy.getItems());
}

} // namespace
