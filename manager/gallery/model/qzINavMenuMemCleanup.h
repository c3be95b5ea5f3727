#pragma once
// How many pages all menu rows may hold before inactive rows give theirs back.
class qzINavMenuMemCleanup
{
public:
    virtual ~qzINavMenuMemCleanup() {}
    // 0, 1 or 2: limits of 25, 50 and 100 pages.
    virtual void setCleanupLevel(int level) = 0;
};
