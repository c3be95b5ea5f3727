/*
 * Adapts a navigation row to the interface of the shared result logic by forwarding to the row.
 */
#include "manager/gallery/NavMenuItemServerRow.h"
#include "manager/gallery/model/GalleryApp.h"
#include "manager/gallery/qzNavMenuItem.h"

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
    // The qualified name bypasses virtual dispatch, so an override in a derived row does not run.
    m_item.qzNavMenuItem::onToggledOn(browser);
}

bool NavMenuItemServerRow::checkOnline()
{
    GalleryApp* app = galleryApp();
    if (!app)
        return false;
    // The check comes first so that isOnline answers from the refreshed state.
    app->checkOnlineState();
    return app->isOnline();
}
