#pragma once
// Where desktop items lie: 1024 slots running down a column of the work area, then on to the next column. The
// first column belongs to the virtual items (Computer, Recycle Bin and the like), which every workstation shows;
// a workstation's file items fill the slots after it, shifted by whole work-area widths for the workstations
// that are not on the screen.
#include <windows.h>

#include <array>

class IconSlotGrid
{
public:
    static constexpr int SlotCount = 1024;
    static constexpr int VirtualWorkstation = 7;  // stands for the virtual items: slots used as they are

    // Rebuilds the slots when the work area, the item spacing or the origin changed; true when it did.
    bool update(SIZE workArea, SIZE spacing, POINT origin);
    int rows() const { return rows_; }
    // Slot `slot` of `workstation` while `current` is on the screen. Slots past the grid share its last slot.
    POINT position(int slot, int workstation, int current) const;

private:
    std::array<POINT, SlotCount> slots_{};
    SIZE workArea_{-1, -1};
    SIZE spacing_{-1, -1};
    POINT origin_{0, 0};
    int rows_ = 1;
};
