#pragma once
// The horizontal drag on the empty desktop that switches workstations: pressed at `start`, released at `end`
// (client positions of the list view). Dragging left goes to the next workstation, right to the one before, with
// wrap-around.
#include <windows.h>

struct DragGestureResult
{
    int target;      // the workstation to switch to, -1 for none
    bool keepStart;  // the press stays recorded (items were selected: the drag moved items, not the desktop)
};

DragGestureResult decideDragGesture(POINT start, POINT end, bool anySelected, int current, int count);
