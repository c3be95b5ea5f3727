#pragma once
// Which rows of the navigation menu give their pages back: while all rows together hold more pages than
// the limit, the inactive rows with pages, those activated longest ago first.
#include <vector>

struct NavMenuRowPages
{
    int pages;
    bool active;
    unsigned long lastActiveTick;
};

// The indices of the rows to release, in release order. Ages are measured back from now, so the tick
// count wrapping round after 49.7 days does not make the oldest row look the newest.
std::vector<int> chooseRowsToRelease(const std::vector<NavMenuRowPages>& rows, int limit, unsigned long now);
