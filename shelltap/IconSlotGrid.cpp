#include "shelltap/IconSlotGrid.h"

#include <cmath>

namespace {
// Positions travel as packed 16-bit coordinates, as the list view's own do.
LONG as16Bits(LONG value)
{
    return static_cast<SHORT>(value & 0xFFFF);
}
}

bool IconSlotGrid::update(SIZE workArea, SIZE spacing, POINT origin)
{
    // The origin too: a grid built before there was an item to measure it by must move once it is measured.
    if (workArea.cx == workArea_.cx && workArea.cy == workArea_.cy && spacing.cx == spacing_.cx
        && spacing.cy == spacing_.cy && origin.x == origin_.x && origin.y == origin_.y)
        return false;
    workArea_ = workArea;
    spacing_ = spacing;
    origin_ = origin;
    const LONG cy = spacing.cy > 0 ? spacing.cy : 1;
    // At least one row, however small the work area: a column of none would divide by zero.
    rows_ = static_cast<int>(std::floor(double(workArea.cy) / double(cy)));
    if (rows_ < 1)
        rows_ = 1;
    for (int i = 0; i < SlotCount; ++i) {
        slots_[i].x = as16Bits(origin.x + spacing.cx * (i / rows_));
        slots_[i].y = as16Bits(origin.y + spacing.cy * (i % rows_));
    }
    return true;
}

POINT IconSlotGrid::position(int slot, int workstation, int current) const
{
    if (slot < 0)
        slot = 0;
    if (workstation >= 0 && workstation < VirtualWorkstation)
        slot += rows_;
    if (slot >= SlotCount)
        slot = SlotCount - 1;
    POINT point = slots_[slot];
    if (workstation >= 0 && workstation < VirtualWorkstation)
        point.x += (workstation - current) * workArea_.cx;
    return point;
}
