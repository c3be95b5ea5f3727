/*
 * Applies a server result to a row: a failure goes to the schedule and the text, a changed list
 * replaces the pages.
 */
#include "manager/gallery/model/ServerListRow.h"
#include "manager/gallery/model/ServerListSchedule.h"
#include "manager/gallery/model/qzIManagerBrowser.h"
#include "manager/gallery/model/qzIPageView.h"

void ServerListRow::applyResult(ServerListSchedule& schedule, bool success, bool changed,
                                const wxString& failureText)
{
    if (!success) {
        if (getPageCount() == 1)
            getPage(0)->setEmptyText(failureText);
        // Reported even when several pages leave no place for the text, so that isDue answers true
        // again.
        schedule.onFailed();
        return;
    }
    if (!changed)
        return;
    qzIManagerBrowser* browser = isShown() ? getBrowser() : nullptr;
    int shownPage = 0;
    if (browser) {
        shownPage = browser->getCurrentPage();
        // The page number is read and the pages leave the browser before dropPages, so the browser
        // does not hold pages that are gone.
        _qzPageSet taken;
        browser->takePages(taken);
    }
    dropPages();
    if (!browser)
        return;
    buildPages(browser);
    if (browser->hasMatch()) {
        // The new pages went into the search's saved set: the search runs over them again, or nothing shows.
        browser->reapplyMatch();
        return;
    }
    // Not reached while a match is held; reapplyMatch keeps the page shown by itself.
    if (shownPage != 0 && isShown())
        browser->gotoPage(shownPage, false, true);
}

void ServerListRow::showWaitingText(bool online)
{
    if (getPageCount() == 1)
        getPage(0)->setEmptyText(waitingText(online));
}

wxString ServerListRow::waitingText(bool online)
{
    return online ? wxString(L"正在连接服务器，请稍候!!!") : wxString(L"网络不通，请检查你的网络设置！");
}
