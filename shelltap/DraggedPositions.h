#pragma once
// Where the selected desktop items lay when a drag began while auto-arrange is on, so that the drag can be undone:
// the shell would otherwise leave the dragged items where they were dropped.
#include <windows.h>

class DraggedPositions
{
public:
    static constexpr int Capacity = 32;

    DraggedPositions() { forget(); }

    // The positions of the selected items of `listView`, in list-view order, at most Capacity of them.
    void remember(HWND listView);
    enum class Restored { Nothing, PutBack, TooMany };
    // Puts each remembered item back and forgets them. TooMany (nothing moved): every entry was used, and the
    // caller places all items again instead.
    Restored restore(HWND listView);
    void forget();
    bool empty() const { return entries_[0].index == -1; }

private:
    struct Entry
    {
        int index;
        POINT position;
    };
    Entry entries_[Capacity];
};
