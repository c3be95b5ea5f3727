#pragma once
// What the menu's memory clean-up asks of a row.
class qzINavMenuItemMemoryCleanup
{
public:
    virtual ~qzINavMenuItemMemoryCleanup() {}
    virtual int getPageCount() = 0;
    // Destroys the pages; the next activation builds them again.
    virtual void releasePages() = 0;
    virtual bool isActive() = 0;
    // Tick count in milliseconds of the last activation (or of the construction).
    virtual unsigned long getLastActiveTime() = 0;
};
