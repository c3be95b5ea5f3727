/*
 * Saves item positions in a fixed array filled from the front, where index -1 ends the used part.
 * The first entry therefore tells whether anything is remembered and the last whether the array is
 * full. A restore always ends by forgetting, so a second one finds nothing.
 */
#include "shelltap/DraggedPositions.h"

#include <commctrl.h>

void DraggedPositions::forget()
{
    for (Entry& entry : entries_)
        entry = Entry{-1, POINT{0, 0}};
}

void DraggedPositions::remember(HWND listView)
{
    forget();
    int used = 0;
    for (int i = static_cast<int>(SendMessageW(listView, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
         i >= 0 && used < Capacity;
         i = static_cast<int>(SendMessageW(listView, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) {
        POINT position{};
        if (SendMessageW(listView, LVM_GETITEMPOSITION, i, reinterpret_cast<LPARAM>(&position)))
            entries_[used++] = Entry{i, position};
    }
}

DraggedPositions::Restored DraggedPositions::restore(HWND listView)
{
    if (empty())
        return Restored::Nothing;
    Restored result = Restored::TooMany;
    // Exactly 32 selected items fill the array just as 40 would, so both give TooMany.
    if (entries_[Capacity - 1].index == -1) {
        result = Restored::PutBack;
        for (const Entry& entry : entries_) {
            if (entry.index == -1 || !listView)
                break;
            // Each coordinate travels in 16 bits: an x of -1200 becomes 0xFB50.
            const LPARAM packed = MAKELPARAM(entry.position.x & 0xFFFF, entry.position.y & 0xFFFF);
            SendMessageW(listView, LVM_SETITEMPOSITION, entry.index, packed);
        }
    }
    forget();
    return result;
}
