#pragma once
// A browser that keeps the pages it is given in a list and answers for them as the real browser does for
// its unfiltered set: index -1 stands for the last page, an index past the end finds nothing.
#include "tests/manager/gallery/model/NullManagerBrowser.h"
#include "manager/gallery/model/qzPageSet.h"
#include <vector>

class PageListBrowser : public NullManagerBrowser
{
public:
    std::vector<qzILayoutListItem*> pages;

    int addPage(qzILayoutListItem* page) override
    {
        if (!page)
            return -1;
        pages.push_back(page);
        return static_cast<int>(pages.size()) - 1;
    }
    qzILayoutListItem* removePageAt(int index) override
    {
        index = resolve(index);
        if (index < 0)
            return nullptr;
        qzILayoutListItem* page = pages[index];
        pages.erase(pages.begin() + index);
        return page;
    }
    qzILayoutListItem* pageAt(int index) override { return listPageAt(index); }
    qzILayoutListItem* listPageAt(int index) override
    {
        return index >= 0 && index < static_cast<int>(pages.size()) ? pages[index] : nullptr;
    }
    bool isPageAt(qzILayoutListItem* page, int index) override
    {
        index = resolve(index);
        return index >= 0 && pages[index] == page;
    }
    bool takePages(_qzPageSet& out) override
    {
        out.pages = pages;
        pages.clear();
        return true;
    }
    void detachPages(_qzPageSet& out, bool) override { takePages(out); }
    void attachPages(_qzPageSet& in, bool, bool) override { pages = in.pages; }

private:
    // The list index of a page index, -1 meaning the last; -1 when there is no such page.
    int resolve(int index) const
    {
        const int count = static_cast<int>(pages.size());
        if (index == -1)
            index = count - 1;
        return index >= 0 && index < count ? index : -1;
    }
};
