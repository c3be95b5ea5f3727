// The drag on the empty desktop that switches workstations, as a table of presses and releases.
#include <gtest/gtest.h>

#include "shelltap/DragGesture.h"

namespace {

// Runs decideDragGesture over a table of drags, each with a press point, a release point and the
// workstation state, and compares the target index and whether the start point is kept. A target
// of -1 stands for no switch.
struct GestureCase
{
    const char* name;
    POINT start;
    POINT end;
    bool anySelected;
    int current;
    int count;
    int target;
    bool keepStart;
};

// A switch needs x to change by more than 100 and y by less than 200. In the first row x changes
// by -120 and y by 20, so index 2 moves on to 3, which wraps to 0; a y change of -199 still
// passes.
const GestureCase gestureCases[] = {
    {"left from the last wraps to the first", {500, 300}, {380, 320}, false, 2, 3, 0, false},
    {"left goes to the next", {500, 300}, {380, 300}, false, 0, 3, 1, false},
    {"right from the first wraps to the last", {300, 300}, {420, 250}, false, 0, 3, 2, false},
    {"right goes to the one before", {300, 300}, {420, 300}, false, 2, 3, 1, false},
    {"a move of exactly 100 does nothing", {500, 300}, {400, 300}, false, 2, 3, -1, false},
    {"a vertical move of 200 never switches", {500, 300}, {100, 500}, false, 0, 3, -1, false},
    {"upwards just under 200 switches", {500, 300}, {100, 101}, false, 0, 3, 1, false},
    {"selected items: a drag of items, start kept", {500, 300}, {380, 320}, true, 2, 3, -1, true},
    {"no press recorded", {-1, -1}, {0, 0}, false, 0, 3, -1, false},
    {"one workstation wraps to itself", {500, 300}, {300, 300}, false, 0, 1, 0, false},
};

TEST(DragGesture, Table)
{
    for (const GestureCase& c : gestureCases) {
        const DragGestureResult result = decideDragGesture(c.start, c.end, c.anySelected, c.current, c.count);
        EXPECT_EQ(result.target, c.target) << c.name;
        EXPECT_EQ(result.keepStart, c.keepStart) << c.name;
    }
}

}  // namespace
