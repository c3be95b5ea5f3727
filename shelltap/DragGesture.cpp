/*
 * Turns a press and a release into a step of one workstation, provided the movement was long
 * enough sideways and not too far up or down.
 */
#include "shelltap/DragGesture.h"

#include <cstdlib>

namespace {
constexpr int MinHorizontal = 100;  // more than this
constexpr int MaxVertical = 200;    // less than this
}

DragGestureResult decideDragGesture(POINT start, POINT end, bool anySelected, int current, int count)
{
    if (start.y == -1 || count < 1)
        return {-1, false};
    const int dx = end.x - start.x;
    const int dy = end.y - start.y;
    if (std::abs(dy) >= MaxVertical || std::abs(dx) <= MinHorizontal)
        return {-1, false};
    if (anySelected)
        return {-1, true};
    // With count 3 and current 2, a drag from x 400 to x 250 gives dx -150 and target 3, which
    // wraps to 0.
    int target = dx < 0 ? current + 1 : current - 1;
    if (target < 0)
        target = count - 1;
    else if (target >= count)
        target = 0;
    return {target, false};
}
