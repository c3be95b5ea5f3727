// The slots of desktop items: columns of the work area's height, the first column for virtual items, other
// workstations whole work-area widths aside.
#include <gtest/gtest.h>

#include "shelltap/IconSlotGrid.h"

namespace {

// Drives the grid in its order of use: update() takes the work area, item spacing and origin and
// tells whether anything changed, then position() turns a slot into a point. Slots fill a column
// downwards before the next one starts, and items of real workstations begin one column right of
// the virtual ones.
TEST(IconSlotGrid, SlotsRunDownColumnsAndWorkstationsLieAside)
{
    IconSlotGrid grid;
    const POINT origin{10, 4};
    ASSERT_TRUE(grid.update(SIZE{1280, 740}, SIZE{75, 75}, origin));
    // 740 / 75 gives 9 whole rows; the remaining 65 pixels are too low for another.
    EXPECT_EQ(grid.rows(), 9);
    EXPECT_FALSE(grid.update(SIZE{1280, 740}, SIZE{75, 75}, origin)) << "nothing changed";

    struct Case
    {
        const char* name;
        int slot, workstation, current;
        LONG x, y;
    };
    // Slot 9 with 9 rows is row 0 of column 1, and the virtual column adds one more, hence 150.
    // Workstation 0 seen from 2 lies two widths to the left: 10 + 150 - 2560 = -2400. Slot 5000 is
    // held at 1023, which is column 113, row 6.
    const Case cases[] = {
        {"first virtual slot", 0, IconSlotGrid::VirtualWorkstation, 2, 10, 4},
        {"last row of the first column", 8, IconSlotGrid::VirtualWorkstation, 0, 10, 4 + 8 * 75},
        {"first item of the current workstation", 0, 0, 0, 10 + 75, 4},
        {"first item of workstation 1 while 0 is current", 0, 1, 0, 10 + 75 + 1280, 4},
        {"workstation 0 while 2 is current", 9, 0, 2, 10 + 150 - 2 * 1280, 4},
        {"past the grid: the last slot", 5000, IconSlotGrid::VirtualWorkstation, 0, 10 + 75 * (1023 / 9),
         4 + 75 * (1023 % 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const POINT point = grid.position(c.slot, c.workstation, c.current);
        EXPECT_EQ(point.x, c.x);
        EXPECT_EQ(point.y, c.y);
    }
}

TEST(IconSlotGrid, AnOriginMeasuredLaterMovesTheSlots)
{
    IconSlotGrid grid;
    grid.update(SIZE{1280, 740}, SIZE{75, 75}, POINT{0, 0});  // built while there was no item to measure
    EXPECT_TRUE(grid.update(SIZE{1280, 740}, SIZE{75, 75}, POINT{10, 4}));
    const POINT first = grid.position(0, IconSlotGrid::VirtualWorkstation, 0);
    EXPECT_EQ(first.x, 10);
    EXPECT_EQ(first.y, 4);
}

TEST(IconSlotGrid, AWorkAreaLowerThanOneItemStillHasARow)
{
    IconSlotGrid grid;
    grid.update(SIZE{800, 40}, SIZE{75, 75}, POINT{0, 0});
    EXPECT_EQ(grid.rows(), 1);
    // With a single row each slot opens a new column, so slot 1 is one spacing to the right.
    EXPECT_EQ(grid.position(1, IconSlotGrid::VirtualWorkstation, 0).x, 75);
    grid.update(SIZE{800, 600}, SIZE{0, 0}, POINT{0, 0});
    EXPECT_GE(grid.rows(), 1) << "no spacing reported";
}

}  // namespace
