/*
 * Lets a server row's pages be reached through its menu item.
 */
#include "manager/NavMenuItemServerRow.h"
#include "manager/qzNavMenuItem.h"

bool NavMenuItemServerRow::isShown()
{
    return m_item.isActive();
}

int NavMenuItemServerRow::getPageCount()
{
    return m_item.pageCount();
}

qzIPageView* NavMenuItemServerRow::getPage(int index)
{
    return m_item.pageAt(index);
}

void NavMenuItemServerRow::dropPages()
{
    m_item.releasePages(false);
}

void NavMenuItemServerRow::buildPages(qzIManagerBrowser* browser)
{
    // The qualified name runs qzNavMenuItem's own version, even where the item's class overrides
    // it.
    m_item.qzNavMenuItem::onToggledOn(browser);
}
