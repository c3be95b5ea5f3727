/*
 * Fills a menu row with the server's recommendation list, fetched by a background thread.
 * Activating the row calls reloadFromServer, which starts the thread if m_schedule says a request
 * is due; the answer arrives as an event in onRecommendList, which passes it on to
 * NavMenuItemServerRow. m_runningThread blocks a second request until that event has come.
 * createPage and createItemView supply the pages and the large tiles.
 */
#include "manager/gallery/qzRecommandMenuItem.h"
#include "manager/gallery/NavMenuItemServerRow.h"
#include "manager/download/qzGetRecListThread.h"
#include "manager/gallery/model/qzIPageView.h"
#include "manager/gallery/qzRecommandWidgetView.h"
#include "manager/data/qzShowWidgetListEvent.h"
#include "manager/gallery/qzWidgetPageView.h"
#include "share/CErrLog.h"
#include "toolkit/qzLayoutFormat.h"

qzRecommandMenuItem::qzRecommandMenuItem(qzITransObject* parentObject, bool transparent, wxWindow* parent,
                                         wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                                         const wxSize& size, long style, const wxValidator& validator,
                                         const wxString& name)
    : qzNavMenuItem(parentObject, transparent, parent, id, bitmap, pos, size, style, validator, name)
{
    Bind(qzEVT_SHOW_RECOMMEND_LIST, &qzRecommandMenuItem::onRecommendList, this);
}

qzRecommandMenuItem::~qzRecommandMenuItem()
{
}

bool qzRecommandMenuItem::onToggledOn(qzIManagerBrowser* browser)
{
    // Not forced, so the schedule decides whether this activation asks the server; the return
    // value comes from the base class alone.
    reloadFromServer(false);
    return qzNavMenuItem::onToggledOn(browser);
}

wxSize& qzRecommandMenuItem::getItemViewSize(wxSize& out, qzIView*)
{
    out = qzRecommandWidgetView::TileSize;
    return out;
}

void qzRecommandMenuItem::reloadFromServer(bool force)
{
    // The running request is tested first, so even a forced reload does not start a second thread
    // beside it.
    if (m_runningThread || !m_schedule.isDue(force))
        return;
    m_schedule.onRequested(true);
    AutoCleanComInterface<qzIGroup> group;
    getGroup(group);
    qzGetRecListThread* thread = new qzGetRecListThread(GetId(), group.detach());
    // Run is tried only after Create has succeeded. A thread that never ran must be deleted by
    // hand, while a detached one that did run deletes itself and must not be touched afterwards.
    if (thread->Create() != wxTHREAD_NO_ERROR || thread->Run() != wxTHREAD_NO_ERROR) {
        // Never started: nothing will answer, so the request ends here and the next activation asks again.
        delete thread;
        m_schedule.onFailed();
        CErrLog::Write("The recommendation list request could not start its thread");
        return;
    }
    m_runningThread = thread;
    showWaitingText();
}

void qzRecommandMenuItem::showWaitingText()
{
    NavMenuItemServerRow(*this, m_browser).showWaitingText(NavMenuItemServerRow::checkOnline());
}

void qzRecommandMenuItem::onRecommendList(qzShowWidgetListEvent& event)
{
    // Cleared for success and failure alike, otherwise the row could never ask again.
    m_runningThread = nullptr;
    NavMenuItemServerRow(*this, m_browser).applyResult(m_schedule, event.isSuccess(), event.isReloadPicture(),
                                 wxString(L"获取widget信息失败，请稍候再试!"));
}

qzIPageView* qzRecommandMenuItem::createPage(qzIManagerBrowser* browser)
{
    qzIPageView* page = qzNavMenuItem::createPage(browser);
    if (!page)
        return nullptr;
    // Gap and tile size exist only on qzWidgetPageView; a page of another class keeps its own
    // layout but still gets the waiting text.
    if (qzWidgetPageView* widgetPage = dynamic_cast<qzWidgetPageView*>(page)) {
        widgetPage->getLayoutFormat().setHorizontalGap(10);
        widgetPage->setItemSize(qzRecommandWidgetView::TileSize);
    }
    page->setEmptyText(ServerListRow::waitingText(NavMenuItemServerRow::checkOnline()));
    return page;
}

qzIPageItemView* qzRecommandMenuItem::createItemView(qzIPageView* page, bool show)
{
    // Without a page the tile goes to the last one; with neither, null is returned and nothing is
    // added to m_tiles.
    if (!page)
        page = m_lastPage;
    if (!page)
        return nullptr;
    qzRecommandWidgetView* tile = new qzRecommandWidgetView(
        page->getTransObject(), true, page->getWindow(), wxID_ANY, wxPoint(300, 300), qzRecommandWidgetView::TileSize,
        0, wxT("qzRecommandWidgetView"), ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
    tile->Show(show);
    tile->addClipWindow(page->getWindow());
    m_tiles.push_back(tile);
    return tile;
}
