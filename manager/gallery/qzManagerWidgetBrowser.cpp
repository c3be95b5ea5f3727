/*
 * Shows a group's pages side by side in one row, moves that row through a scroller and filters it
 * by a match. Without a match the row holds the group's own pages; with one it holds result pages
 * of cloned tiles, while the originals wait in m_saved. Mouse, timer and paging calls go to
 * m_scroll. A match that arrives during movement is kept in m_waitingMatch until the row rests.
 * Idle time goes into loading thumbnails on the pages at or next to the current one.
 */
#include "manager/gallery/qzManagerWidgetBrowser.h"
#include "manager/gallery/model/qzIBrowserPageControl.h"
#include "manager/gallery/model/qzIPageItemMatch.h"
#include "manager/gallery/model/qzIPageItemView.h"
#include "manager/gallery/model/qzIPageView.h"
#include "manager/gallery/model/qzPageItemMatchAnyStr.h"
#include <wx/msw/wrapwin.h>
#include <algorithm>
#include <cstdlib>

const wxString qzManagerWidgetBrowser::NoMatchText = wxString::FromUTF8("找不到你所要搜索的widget");

qzManagerWidgetBrowser::qzManagerWidgetBrowser(qzITransObject* parentObject, bool transparent, wxWindow* parent,
                                               wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                               const wxString& name, int features)
    : qzTransPanel(parentObject, transparent, parent, id, pos, size, style, name, features),
      m_row(qzLayoutInnerList::LIST_ROW),
      m_timer(this),
      m_scroll(*this, size.x)
{
    m_row.setSize(size);
    m_row.setUnbounded(true);
    resetScroll();
    Bind(wxEVT_TIMER, &qzManagerWidgetBrowser::onScrollTimer, this, m_timer.GetId());
    // Keeps idle events coming when the program limits them to windows that ask; thumbnail loading
    // depends on them.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    Bind(wxEVT_IDLE, &qzManagerWidgetBrowser::onIdle, this);
    enablePaint(false);
}

qzManagerWidgetBrowser::~qzManagerWidgetBrowser()
{
    m_timer.Stop();
    if (m_match)
        m_match->release();
    if (m_waitingMatch)
        m_waitingMatch->release();
}

void qzManagerWidgetBrowser::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    qzTransPanel::DoSetSize(x, y, width, height, sizeFlags);
    // A width of -1 means unchanged and must not reach the scroller, whose page width is used to
    // turn offsets into page numbers.
    if (width != -1)
        m_scroll.setPageWidth(width);
}

void qzManagerWidgetBrowser::moveRow(int dx)
{
    m_row.scrollBy(dx, 0, nullptr, true);
    delayRefresh(wxRegion(GetClientRect()));
}

int qzManagerWidgetBrowser::rowWidth()
{
    if (m_row.getItemCount() == 0)
        return 0;
    wxRect rect;
    m_row.getItemsRect(0, -1, rect);
    return rect.width;
}

// If the row still counts as busy here, the waiting match stays where it is and onIdle tries
// again.
void qzManagerWidgetBrowser::pageSettled(int page)
{
    if (m_pager)
        m_pager->setCurrentPage(page);
    // A search typed while the row moved waits for it to rest.
    applyWaitingMatch();
}

unsigned long qzManagerWidgetBrowser::now()
{
    return GetTickCount();
}

// Does no range check, unlike listPageAt, so the index must lie inside the row. An item that is no
// page view gives null.
qzIPageView* qzManagerWidgetBrowser::displayedPage(int index) const
{
    return dynamic_cast<qzIPageView*>(static_cast<qzILayoutListItem*>(m_row.getItem(index)));
}

// The scroller's offset and the row's origin describe one position and must return to zero
// together.
void qzManagerWidgetBrowser::resetScroll()
{
    m_scroll.reset();
    m_row.setOrigin(wxPoint(0, 0));
}

void qzManagerWidgetBrowser::tellPageCount()
{
    if (!m_pager)
        return;
    m_pager->setPageCount(m_row.getItemCount());
    m_pager->setCurrentPage(m_scroll.currentPage());
}

void qzManagerWidgetBrowser::useOwnBuffer(qzILayoutListItem* page)
{
    // Pages paint into buffers of their own, so that a scroll step moves finished pictures.
    qzIPageView* view = dynamic_cast<qzIPageView*>(page);
    if (view && view->getBufferObject() && page->getTransObject())
        page->getTransObject()->setBufferPaintingMode(ETBPM_OWN_BUFFER, view->getBufferObject());
}

void qzManagerWidgetBrowser::appendToRow(qzILayoutListItem* page)
{
    useOwnBuffer(page);
    m_row.insertItem(page, -1, nullptr);
}

// With destroyPages false the pages live on, so the caller must have stored their pointers
// beforehand. True is for pages that no one else holds, such as search results.
void qzManagerWidgetBrowser::emptyRow(bool destroyPages)
{
    qzLayoutElementVector taken;
    m_row.takeItems(taken);
    if (!destroyPages)
        return;
    for (qzILayoutElement* element : taken)
        if (qzILayoutListItem* page = dynamic_cast<qzILayoutListItem*>(element))
            page->destroyItem();
}

bool qzManagerWidgetBrowser::gotoPage(int page, bool jump, bool notify)
{
    return m_scroll.gotoPage(page, jump, notify);
}

bool qzManagerWidgetBrowser::isBusy(bool animationOnly)
{
    return m_scroll.isBusy(animationOnly);
}

void qzManagerWidgetBrowser::onMouseDown(wxMouseEvent& event)
{
    if (event.LeftDown())
        m_scroll.press(event.GetX());
}

void qzManagerWidgetBrowser::onMouseUp(wxMouseEvent& event)
{
    if (event.LeftUp())
        m_scroll.release();
}

void qzManagerWidgetBrowser::onMouseMotion(wxMouseEvent& event)
{
    if (event.Dragging() && event.LeftIsDown())
        m_scroll.drag(event.GetX());
}

void qzManagerWidgetBrowser::pagePrevious()
{
    m_scroll.pagePrevious();
}

void qzManagerWidgetBrowser::pageNext()
{
    m_scroll.pageNext();
}

void qzManagerWidgetBrowser::onScrollTimer(wxTimerEvent&)
{
    m_scroll.tick();
}

// Returns the index among the group's own pages, or -1 for null. While a match is set the page
// joins m_saved and stays out of sight until the match is applied again or cleared.
int qzManagerWidgetBrowser::addPage(qzILayoutListItem* page)
{
    if (!page)
        return -1;
    if (m_match) {
        useOwnBuffer(page);
        m_saved.pages.push_back(page);
        return static_cast<int>(m_saved.pages.size()) - 1;
    }
    // With two pages in the row the pager is told 3 and the method returns 2.
    if (m_pager)
        m_pager->setPageCount(m_row.getItemCount() + 1);
    appendToRow(page);
    return m_row.getItemCount() - 1;
}

// Counts the group's own pages, not result pages; removePageAt and isPageAt take indexes in this
// range.
int qzManagerWidgetBrowser::unfilteredPageCount() const
{
    return m_match ? static_cast<int>(m_saved.pages.size()) : m_row.getItemCount();
}

// The page passes to the caller and is not destroyed; -1 stands for the last one. With a match set
// only m_saved changes, and the results on show stay as they are.
qzILayoutListItem* qzManagerWidgetBrowser::removePageAt(int index)
{
    const int count = unfilteredPageCount();
    if (index == -1)
        index = count - 1;
    if (index < 0 || index >= count)
        return nullptr;
    if (m_match) {
        qzILayoutListItem* page = m_saved.pages[index];
        m_saved.pages.erase(m_saved.pages.begin() + index);
        return page;
    }
    // With three pages and the last on show, removing index 2 steps back to page 1, while removing
    // index 0 only clamps the scroll position. A sole page is clamped too, since there is none to
    // step back to.
    const bool currentAndLast = index == m_scroll.currentPage() && index == count - 1;
    qzILayoutListItem* page = dynamic_cast<qzILayoutListItem*>(m_row.removeItem(index, 1, nullptr));
    if (currentAndLast && index > 0) {
        m_scroll.pagePrevious();
        if (m_pager)
            m_pager->setCurrentPage(index - 1);
    } else {
        // A page taken from before the last one shown would leave the row showing nothing.
        m_scroll.clampToPages();
    }
    if (m_pager)
        m_pager->setPageCount(m_row.getItemCount());
    return page;
}

qzILayoutListItem* qzManagerWidgetBrowser::pageAt(int index)
{
    if (index < 0 || index >= m_row.getItemCount())
        return nullptr;
    if (!m_match)
        return listPageAt(index);
    return index < static_cast<int>(m_saved.pages.size()) ? m_saved.pages[index] : nullptr;
}

bool qzManagerWidgetBrowser::isPageAt(qzILayoutListItem* page, int index)
{
    const int count = unfilteredPageCount();
    if (index == -1)
        index = count - 1;
    if (index < 0 || index >= count)
        return false;
    return (m_match ? m_saved.pages[index] : listPageAt(index)) == page;
}

qzILayoutListItem* qzManagerWidgetBrowser::listPageAt(int index)
{
    if (index < 0 || index >= m_row.getItemCount())
        return nullptr;
    return dynamic_cast<qzILayoutListItem*>(m_row.getItem(index));
}

// Hands the group's own pages to the caller. Without a match no offset is passed on, because the
// scroll is reset first: a caller that needs the current page has to ask getCurrentPage
// beforehand.
bool qzManagerWidgetBrowser::takePages(_qzPageSet& out)
{
    resetScroll();
    if (m_match) {
        out = m_saved;
        // Forgets the pages without destroying them, since out holds them now. Attaching the
        // emptied set then destroys only the result pages.
        m_saved.clear(false);
        // The match stays in force: the next group's pages collect in the saved set until it is applied again.
        attachPages(m_saved, true, true);
        return true;
    }
    for (int i = 0; i < m_row.getItemCount(); ++i)
        out.pages.push_back(listPageAt(i));
    emptyRow(false);
    if (m_pager)
        m_pager->setPageCount(1);
    return true;
}

void qzManagerWidgetBrowser::detachPages(_qzPageSet& out, bool hide)
{
    for (int i = 0; i < m_row.getItemCount(); ++i) {
        qzILayoutListItem* page = listPageAt(i);
        out.pages.push_back(page);
        if (hide && page && page->getWindow())
            page->getWindow()->Hide();
    }
    // Has to be read before resetScroll; attachPages uses it to find the page again.
    out.scrollOffset = m_scroll.committed();
    emptyRow(false);
    resetScroll();
}

// Does not empty the set: its pages are in the row afterwards, so the caller has to clear it
// without destroying them.
void qzManagerWidgetBrowser::attachPages(_qzPageSet& in, bool destroyCurrent, bool show)
{
    emptyRow(destroyCurrent);
    resetScroll();
    for (qzILayoutListItem* page : in.pages) {
        if (!page)
            continue;
        appendToRow(page);
        if (qzIPageView* view = dynamic_cast<qzIPageView*>(page))
            for (int i = 0; i < view->viewCount(); ++i)
                if (qzIPageItemView* tile = view->viewAt(i))
                    tile->onSelectionChanged();
        if (show && page->getWindow())
            page->getWindow()->Show();
    }
    tellPageCount();
    // A saved offset of -640 with pages 320 wide leads back to page 2. The width test guards the
    // division.
    if (in.scrollOffset != 0 && m_scroll.pageWidth() != 0)
        gotoPage(std::abs(in.scrollOffset) / m_scroll.pageWidth(), true, true);
}

void qzManagerWidgetBrowser::searchAnyString(const wxString& text)
{
    applyMatch(new qzPageItemMatchAnyStr(text));
}

// Takes over the caller's reference. A match that is not null ends up in m_match or, during
// movement, in m_waitingMatch.
void qzManagerWidgetBrowser::applyMatch(qzIPageItemMatch* match)
{
    if (!match)
        return;
    if (isBusy(false)) {
        // Taking the pages away while they move would leave the row broken: the match waits for rest.
        if (m_waitingMatch)
            m_waitingMatch->release();
        m_waitingMatch = match;
        return;
    }
    // Brings the group's own pages back, so that the new match searches all of them and not the
    // old results. It also leaves m_saved empty, which detachPages needs because it appends.
    if (m_match)
        clearMatch();
    // With nothing to search the match is only remembered, and pages added from now on collect in
    // m_saved.
    if (m_row.getItemCount() == 0) {
        m_match = match;
        return;
    }
    // Gathered while the pages are still in the row. The pointers stay good after detachPages,
    // which moves the pages to m_saved without destroying them.
    std::vector<qzIPageItemView*> tiles;
    for (int p = 0; p < m_row.getItemCount(); ++p) {
        qzIPageView* page = displayedPage(p);
        if (!page)
            break;
        for (int i = 0;; ++i) {
            qzIPageItemView* tile = page->viewAt(i);
            if (!tile)
                break;
            if (match->matches(tile))
                tiles.push_back(tile);
        }
    }
    m_match = match;
    detachPages(m_saved, true);
    showResults(tiles, m_saved.pages.empty() ? nullptr : dynamic_cast<qzIPageView*>(m_saved.pages.front()));
}

// Null if there is no model or the model makes no page; otherwise the new page is already in the
// row on return.
qzIPageView* qzManagerWidgetBrowser::newResultPage(qzIPageView* model)
{
    qzIPageView* page = model ? model->createNextPage(this, this) : nullptr;
    if (!page)
        return nullptr;
    page->setEmptyText(NoMatchText);
    if (page->getWindow())
        page->getWindow()->Show();
    appendToRow(page);
    return page;
}

void qzManagerWidgetBrowser::showResults(const std::vector<qzIPageItemView*>& tiles, qzIPageView* model)
{
    // Made even for an empty result, so that there is a page to carry NoMatchText.
    qzIPageView* page = newResultPage(model);
    for (qzIPageItemView* tile : tiles) {
        if (!page)
            break;
        // If four tiles fill a page, the fifth opens the next. The fit is not tested again on the
        // new page, so an oversized tile is still inserted and cannot cause endless pages.
        if (!page->canFit(tile->getSize()))
            page = newResultPage(model);
        if (!page)
            break;
        // The original stays on its saved page, so results can be destroyed without touching the
        // group.
        qzIPageItemView* clone = tile->clone(page->getTransObject(), page->getWindow());
        if (!clone)
            continue;
        if (clone->getWindow())
            clone->getWindow()->Show();
        page->insertView(clone, -1, true);
    }
    tellPageCount();
}

void qzManagerWidgetBrowser::clearMatch()
{
    if (m_waitingMatch) {
        m_waitingMatch->release();
        m_waitingMatch = nullptr;
    }
    // Without a match the displayed pages are the group's own: attaching the empty saved set would destroy them.
    if (!m_match)
        return;
    m_match->release();
    m_match = nullptr;
    // Destroys the result pages and puts the group's own back at their old scroll position; only
    // then may m_saved drop its pointers.
    attachPages(m_saved, true, true);
    m_saved.clear(false);
}

void qzManagerWidgetBrowser::reapplyMatch()
{
    if (!m_match)
        return;
    qzIPageItemMatch* kept = m_match;
    // clearMatch releases the reference held by m_match and applyMatch takes one over, so the
    // match needs another to survive in between.
    kept->addRef();
    // Read now, because clearMatch resets the scroll.
    const int offset = m_scroll.committed();
    clearMatch();
    applyMatch(kept);
    if (offset != 0 && m_scroll.pageWidth() != 0)
        gotoPage(std::abs(offset) / m_scroll.pageWidth(), true, true);
}

void qzManagerWidgetBrowser::applyWaitingMatch()
{
    if (!m_waitingMatch || isBusy(false))
        return;
    qzIPageItemMatch* match = m_waitingMatch;
    // Emptied before applyMatch runs, because clearMatch, which it may call, would otherwise
    // release the very match being applied.
    m_waitingMatch = nullptr;
    applyMatch(match);
}

// Result tiles are separate clones and have to be updated on their own; without a match there are
// none.
void qzManagerWidgetBrowser::updateItemView(qzIWidget* widget, qzIWidget* previous)
{
    if (!m_match)
        return;
    for (int p = 0; p < m_row.getItemCount(); ++p)
        if (qzIPageView* page = displayedPage(p))
            if (qzIPageItemView* tile = page->findViewByWidget(widget, nullptr))
                tile->updateWidget(previous);
}

// During a search this is the group's page from before it, not the result page on show: a saved
// offset of -640 and a width of 320 give 2.
int qzManagerWidgetBrowser::getCurrentPage()
{
    if (!m_match || m_scroll.pageWidth() == 0)
        return m_scroll.currentPage();
    return std::abs(m_saved.scrollOffset) / m_scroll.pageWidth();
}

void qzManagerWidgetBrowser::setPageLayout(const qzMargins& margins)
{
    m_row.setMargins(margins);
}

void qzManagerWidgetBrowser::onIdle(wxIdleEvent& event)
{
    event.Skip();
    applyWaitingMatch();
    // More idle time is requested only while a pass leaves work behind; a finished or paused load
    // does not keep the program busy.
    if (loadPendingThumbnails())
        event.RequestMore();
}

// True means that the page needs nothing more. The budget is shared by the pages of one pass: once
// it is used up, the next page with pending views gives false and ends the pass.
bool qzManagerWidgetBrowser::loadPage(int index, int& budget)
{
    qzIPageView* page = displayedPage(index);
    if (!page || !page->hasPendingViews())
        return true;
    if (budget <= 0)
        return false;
    budget -= page->loadPendingViews(budget);
    return !page->hasPendingViews();
}

bool qzManagerWidgetBrowser::loadPendingThumbnails()
{
    const int count = m_row.getItemCount();
    if (count == 0 || isBusy(true))
        return false;
    // With the button held, loading waits until the last motion is LoadPauseAfterDragMs
    // milliseconds old, so that it does not hold up a drag.
    if (m_scroll.isPressed() && GetTickCount() - m_scroll.lastMotionTick() < LoadPauseAfterDragMs)
        return false;
    const int last = count - 1;
    const int current = m_scroll.currentPage();
    int lo = current, hi = current;
    const int drag = m_scroll.displacement();
    if (count == 1) {
        lo = hi = 0;
    } else if (m_scroll.state() != EBSS_IDLE && drag != 0) {
        // The page the drag uncovers comes next.
        if (drag > 0)
            lo = current - 1;
        else
            hi = current + 1;
    }
    // A drag beyond either end asks for page -1 or for one past the last; the clamps turn that
    // back into the current page.
    lo = std::max(lo, 0);
    hi = std::min(hi, last);
    int budget = LoadBudget;
    if (!loadPage(lo, budget))
        return true;
    if (hi != lo && !loadPage(hi, budget))
        return true;
    if (count > 1) {
        // Widens the range by one page on each side. With five pages at rest on page 2 it covers 1
        // to 3, and on page 0 just page 1. With two pages already handled as 0 and 1 it runs from
        // 1 to 0, so the loop is skipped.
        const int from = lo == 0 ? 1 : lo - 1;
        const int to = hi == last ? last - 1 : hi + 1;
        for (int p = from; p <= to; ++p)
            if (!loadPage(p, budget))
                return true;
    }
    return false;
}
