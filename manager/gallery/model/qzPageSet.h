#pragma once
// A set of browser pages taken out of the browser or about to go into it, with the offset they were shown at.
#include "toolkit/qzILayoutListItem.h"
#include <vector>

struct _qzPageSet
{
    std::vector<qzILayoutListItem*> pages;
    // 0 for the first page, -k times the page width for page k.
    int scrollOffset = 0;

    // With destroyPages the pages are destroyed first; the set only forgets them otherwise.
    void clear(bool destroyPages = false)
    {
        if (destroyPages) {
            for (qzILayoutListItem* page : pages)
                if (page)
                    page->destroyItem();
        }
        pages.clear();
        scrollOffset = 0;
    }
};
