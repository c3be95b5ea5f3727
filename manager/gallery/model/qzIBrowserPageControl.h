#pragma once
// The pager under the browser: it mirrors the browser's page count and current page.
class qzIBrowserPageControl
{
public:
    virtual ~qzIBrowserPageControl() {}
    // 0-based.
    virtual void setCurrentPage(int page) = 0;
    virtual void setPageCount(int count) = 0;
    // Lays the button row out for the current page.
    virtual void update() = 0;
};
