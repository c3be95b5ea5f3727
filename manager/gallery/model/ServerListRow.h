#pragma once
// What the gallery rows fed by the server (the recommended widgets, the tag cloud) share: the texts their
// single page shows while the list is on its way, and what a result does to the row.
#include <wx/string.h>

class ServerListSchedule;
class qzIManagerBrowser;
class qzIPageView;

class ServerListRow
{
public:
    // The browser shows the row's pages.
    virtual bool isShown() = 0;
    virtual qzIManagerBrowser* getBrowser() = 0;
    virtual int getPageCount() = 0;
    virtual qzIPageView* getPage(int index) = 0;
    // Every page and tile goes; the remembered page stays.
    virtual void dropPages() = 0;
    // Pages and tiles made again from the group, into the browser.
    virtual void buildPages(qzIManagerBrowser* browser) = 0;

    // The result of a request. A failure shows failureText on a single page and lets the next activation
    // ask again; a changed list rebuilds the pages, back on the page the user looked at, when they are
    // shown, or only drops them when they are not.
    void applyResult(ServerListSchedule& schedule, bool success, bool changed, const wxString& failureText);
    // The connecting text, or the offline one, on a single page.
    void showWaitingText(bool online);
    static wxString waitingText(bool online);

protected:
    ~ServerListRow() {}
};
