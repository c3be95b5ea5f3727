#pragma once
// A group row fed by the server, as the shared result logic sees it.
#include "manager/gallery/model/ServerListRow.h"

class qzNavMenuItem;

class NavMenuItemServerRow : public ServerListRow
{
public:
    // browser: the one the row was last activated with.
    NavMenuItemServerRow(qzNavMenuItem& item, qzIManagerBrowser* browser) : m_item(item), m_browser(browser) {}

    bool isShown() override;
    qzIManagerBrowser* getBrowser() override { return m_browser; }
    int getPageCount() override;
    qzIPageView* getPage(int index) override;
    void dropPages() override;
    // The group row's own build, not the derived row's activation with its requests.
    void buildPages(qzIManagerBrowser* browser) override;

    // Asks again whether the computer is online; false without the manager's application object.
    static bool checkOnline();

private:
    qzNavMenuItem& m_item;
    qzIManagerBrowser* m_browser;
};
