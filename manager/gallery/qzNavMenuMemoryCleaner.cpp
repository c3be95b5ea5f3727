/*
 * Takes a snapshot of each menu row's page count, active state and last active time, lets
 * chooseRowsToRelease pick from it under the current limit, and has the picked rows drop their
 * pages.
 */
#include "manager/gallery/qzNavMenuMemoryCleaner.h"
#include "manager/gallery/model/NavMenuCleanupChoice.h"
#include "manager/gallery/model/qzINavMenu.h"
#include "manager/gallery/model/qzINavMenuItem.h"

const int qzNavMenuMemoryCleaner::Limits[3] = {25, 50, 100};

void qzNavMenuMemoryCleaner::setLevel(int level)
{
    if (level >= 0 && level <= 2)
        m_level = level;
}

void qzNavMenuMemoryCleaner::cleanup(qzINavMenu& menu, unsigned long now)
{
    std::vector<qzINavMenuItem*> items;
    std::vector<NavMenuRowPages> rows;
    for (int row = 0; row < menu.count(); ++row) {
        qzINavMenuItem* item = menu.itemAt(row);
        if (!item)
            continue;
        // Both lists grow together, so an index into rows also fits items when null rows were
        // skipped.
        items.push_back(item);
        rows.push_back({item->getPageCount(), item->isActive(), item->getLastActiveTime()});
    }
    for (int index : chooseRowsToRelease(rows, limit(), now))
        items[index]->releasePages();
}
