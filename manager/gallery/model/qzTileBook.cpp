/*
 * Moves tiles between pages and renumbers their views as views come and go. An insertion frees a
 * slot by passing last tiles on to the following page, and a removal closes the gap by pulling
 * first tiles back. While tiles move, the tile list still holds destroyed ones, so rebuildTileList
 * must run before the list is walked again. Changed positions are saved at once, or by endUpdate
 * while an update is open. Batches go through the host and have the browser apply its match once,
 * at the end.
 */
#include "manager/gallery/model/qzTileBook.h"
#include "manager/gallery/model/qzIManagerBrowser.h"
#include "manager/gallery/model/qzIPageItemMatch.h"
#include "manager/gallery/model/qzIPageItemView.h"
#include "manager/gallery/model/qzIPageView.h"
#include "share/AutoCleanComInterface.h"
#include "share/qzIView.h"
#include "share/qzWidget.h"
#include "toolkit/qzViewPositionLess.h"
#include <algorithm>

qzTileBook::qzTileBook(qzTileBookHost& host, std::vector<qzIPageView*>& pages, qzIPageView*& lastPage,
                       std::vector<qzIPageItemView*>& tiles, qzIManagerBrowser*& browser, int& updateDepth)
    : m_host(host), m_pages(pages), m_lastPage(lastPage), m_tiles(tiles), m_browser(browser),
      m_updateDepth(updateDepth)
{
}

bool qzTileBook::addView(qzIView* view, bool notify, bool* matchTouched)
{
    // Owns the caller's reference from here on, so each early return gives it back.
    AutoCleanComInterface<qzIView> held(view);
    if (!view)
        return false;
    // A row without pages has nothing to show yet: the view is let go and the call still counts as
    // a success.
    if (m_pages.empty() || !m_lastPage)
        return true;
    if (needsNewPage(view) && !m_host.createPage())
        return false;
    qzIPageItemView* tile = m_host.createItemView(m_lastPage, true);
    if (!tile)
        return false;
    // createItemView has already appended the tile, so its index is the size less one: with five
    // tiles before, the list now holds six and the view gets position 5.
    bindTile(tile, view, static_cast<long long>(m_tiles.size()) - 1);
    return placeTile(tile, m_lastPage, -1, notify, matchTouched);
}

bool qzTileBook::placeTile(qzIPageItemView* tile, qzIPageView* page, int offset, bool notify, bool* matchTouched)
{
    // The page answers -2 when it refuses the tile. The list is rebuilt in both cases: it puts a
    // placed tile at its page order and drops a refused one before forgetView walks the list.
    const bool placed = page->insertView(tile, offset, true) != -2;
    rebuildTileList();
    if (!placed) {
        // The positions that made room for it close up again.
        forgetView(tile->getView());
        tile->destroyItem();
        return false;
    }
    followMatch(tile, notify, matchTouched);
    return true;
}

// A page with a capacity of 6 needs a successor once it holds 6 tiles. A negative capacity means
// no fixed number, and then the page is asked whether a tile of this view's size still fits.
bool qzTileBook::needsNewPage(qzIView* view)
{
    const int capacity = m_lastPage->capacity();
    if (capacity > m_lastPage->viewCount())
        return false;
    return !(capacity < 0 && m_lastPage->canFit(m_host.itemViewSize(view)));
}

void qzTileBook::bindTile(qzIPageItemView* tile, qzIView* view, long long position)
{
    // This reference goes with the tile; the one the caller handed over is released separately by
    // the adding method.
    view->AddRef();
    view->setPosition(position);
    // Inside an update the write is left to endUpdate, which saves the views of all tiles.
    if (m_updateDepth == 0)
        view->save(false);
    tile->attachView(view);
}

bool qzTileBook::insertView(qzIView* view, int position, bool notify, bool* matchTouched)
{
    AutoCleanComInterface<qzIView> held(view);
    if (!view)
        return false;
    if (m_pages.empty() || !m_lastPage)
        return true;
    const int capacity = m_lastPage->capacity();
    // A page that takes any number of tiles has no page index to compute: the view goes to the end.
    if (position == -1 || capacity <= 0)
        return m_host.addViewImpl(held.detach(), notify, matchTouched);
    if (position < 0)
        return false;
    // With 2 pages of 6 and 8 tiles, position 12 falls on a third page and is refused, while 11 is
    // accepted and cut to 8, which is page 1, offset 2.
    if (position / capacity >= static_cast<int>(m_pages.size()))
        return false;
    // Past the last tile of the last page the positions would leave a gap: the view goes to the end.
    position = std::min(position, static_cast<int>(m_tiles.size()));
    const int pageIndex = position / capacity;
    const int offset = position % capacity;
    // The page is secured before any position moves, so a refusal leaves the group as it was.
    if (m_lastPage->viewCount() >= capacity && !m_host.createPage())
        return false;
    // Renumbering comes before the tiles move, while the list still matches the pages; the next
    // step destroys tiles that stay in the list until it is rebuilt.
    shiftViewPositions(position, +1, -1);
    moveLastTilesOnFrom(pageIndex);
    qzIPageView* page = m_pages[pageIndex];
    qzIPageItemView* tile = m_host.createItemView(page, true);
    if (!tile) {
        rebuildTileList();
        return false;
    }
    bindTile(tile, view, position);
    return placeTile(tile, page, offset, notify, matchTouched);
}

// Goes from the back to the front, so each receiving page has already given up its own last tile.
// With pages of three, abc, def, g and an insertion on page 0, f moves first and then c, which
// leaves ab, cde, fg. The caller must have made sure that the last page has room. When the target
// is the last page, nothing moves.
void qzTileBook::moveLastTilesOnFrom(int pageIndex)
{
    for (int index = static_cast<int>(m_pages.size()) - 2; index >= pageIndex; --index) {
        qzIPageItemView* last = m_pages[index]->removeViewAt(-1, true);
        if (!last)
            continue;
        qzIPageView* next = m_pages[index + 1];
        qzIPageItemView* copy = last->clone(next->getTransObject(), next->getWindow());
        if (copy)
            next->insertView(copy, 0, true);
        last->destroyItem();
    }
}

qzIPageItemView* qzTileBook::removeItemViewAt(int pageIndex, int index)
{
    if (pageIndex < 0 || pageIndex >= static_cast<int>(m_pages.size()))
        return nullptr;
    qzIPageItemView* removed = m_pages[pageIndex]->removeViewAt(index, true);
    if (!removed)
        return nullptr;
    // Later pages close the gap first, then the list is rebuilt, and only then are positions
    // shifted, because forgetView walks the list and must not meet the tiles destroyed by the
    // pull.
    pullFirstTilesBackFrom(pageIndex + 1);
    rebuildTileList();
    forgetView(removed->getView());
    return removed;
}

bool qzTileBook::dropItemViewAt(int pageIndex, int index, bool notify, bool* matchTouched)
{
    qzIPageItemView* removed = removeItemViewAt(pageIndex, index);
    if (!removed)
        return false;
    // The match examines the tile itself, so this has to happen before the tile is destroyed.
    followMatch(removed, notify, matchTouched);
    // The tile's window is a child of its page's: destroying an emptied page first would destroy it too.
    removed->destroyItem();
    dropEmptyLastPage();
    return true;
}

// Runs from front to back: after a removal left ab, def, g, d joins the first page and g the
// second. The index must be at least 1, since each tile goes to the page before; callers pass the
// changed page's index plus one.
void qzTileBook::pullFirstTilesBackFrom(int pageIndex)
{
    for (int index = pageIndex; index < static_cast<int>(m_pages.size()); ++index) {
        qzIPageItemView* first = m_pages[index]->removeViewAt(0, true);
        if (!first)
            continue;
        qzIPageView* before = m_pages[index - 1];
        qzIPageItemView* replacement = m_host.createItemView(before, true);
        if (replacement) {
            if (qzIView* view = first->getView()) {
                // The replacement gets a reference of its own, as in bindTile, because the old
                // tile is destroyed at the end of this round.
                view->AddRef();
                replacement->attachView(view);
            }
            before->insertView(replacement, -1, true);
        }
        first->destroyItem();
    }
}

void qzTileBook::forgetView(qzIView* view)
{
    if (!view)
        return;
    // Removing position 4 turns 5 and 6 into 4 and 5. The view's old position must be read before
    // it is set to -1.
    shiftViewPositions(static_cast<int>(view->getPosition()) + 1, -1, -1);
    // Written at once whatever the update depth: the view is no longer shown.
    view->setPosition(-1);
    view->save(false);
}

void qzTileBook::dropEmptyLastPage()
{
    if (m_pages.size() < 2 || m_lastPage->viewCount() > 0)
        return;
    // The browser lets go of the page before it is destroyed, and m_lastPage is moved to the page
    // before it, so neither keeps a pointer to the dead page.
    if (m_host.isActive())
        m_browser->removePageAt(-1);
    qzIPageView* empty = m_pages.back();
    m_pages.pop_back();
    m_lastPage = m_pages.back();
    empty->destroyItem();
}

bool qzTileBook::removeView(qzIView* view, bool notify, bool* matchTouched)
{
    if (!view)
        return false;
    if (m_pages.empty())
        return true;
    for (size_t pageIndex = 0; pageIndex < m_pages.size(); ++pageIndex) {
        int index = -2;
        qzIPageItemView* tile = m_pages[pageIndex]->findView(view, &index);
        // A hit whose view belongs to another object instance is passed over, and the search goes
        // on with the next page.
        if (!tile || !tile->getView() || tile->getView()->getObjectIns() != view->getObjectIns())
            continue;
        return dropItemViewAt(static_cast<int>(pageIndex), index, notify, matchTouched);
    }
    return false;
}

// Takes out the first tile found for the widget and applies the match at once. A widget that no
// page shows is not an error.
bool qzTileBook::removeWidget(qzIWidget* widget)
{
    for (size_t pageIndex = 0; pageIndex < m_pages.size(); ++pageIndex) {
        int index = -2;
        if (!m_pages[pageIndex]->findViewByWidget(widget, &index))
            continue;
        dropItemViewAt(static_cast<int>(pageIndex), index, true, nullptr);
        return true;
    }
    return true;
}

bool qzTileBook::insertViews(std::vector<qzIView*>& views, std::vector<int>* positions)
{
    bool matchTouched = false;
    for (size_t index = 0; index < views.size(); ++index) {
        // A missing or shorter positions list means -1 for the rest, which puts those views at the
        // end.
        const int position = positions && index < positions->size() ? (*positions)[index] : -1;
        // Once one view has touched the match, the others need not be tested: a single
        // reapplyMatch after the loop covers them all. The result of a single insertion does not
        // stop the batch.
        m_host.insertViewImpl(views[index], position, m_host.isActive() && !matchTouched, &matchTouched);
    }
    if (matchTouched && m_browser)
        m_browser->reapplyMatch();
    return true;
}

bool qzTileBook::removeViews(std::vector<qzIView*>& views)
{
    // The caller's list is sorted in place and then worked through from the end. With views at 2
    // and 5, 5 goes first and 2 keeps its position; the other way round 5 would have become 4 in
    // between.
    std::stable_sort(views.begin(), views.end(), qzViewPositionLess());
    bool matchTouched = false;
    for (size_t index = views.size(); index-- > 0;)
        m_host.removeViewImpl(views[index], m_host.isActive() && !matchTouched, &matchTouched);
    if (matchTouched && m_browser)
        m_browser->reapplyMatch();
    return true;
}

// A page that is not in the row fails here, whereas removePageAt takes an index out of range as
// nothing to do.
bool qzTileBook::removePage(qzIPageView* page)
{
    const int index = pageIndexOf(page);
    return index >= 0 && removePageAt(index);
}

bool qzTileBook::removePageAt(int index)
{
    if (index < 0 || index >= static_cast<int>(m_pages.size()))
        return true;
    qzIPageView* page = m_pages[index];
    // A copy of the page's tiles, since the page may leave m_pages before its tiles are tested and
    // their views renumbered.
    const std::vector<qzIPageItemView*> pageTiles = tilesOf(page);
    const bool active = m_host.isActive();
    // The only page stays, emptied: the row always keeps one page to show.
    const bool dropped = m_pages.size() > 1;
    if (dropped) {
        m_pages.erase(m_pages.begin() + index);
        m_lastPage = m_pages.back();
    }
    if (active) {
        if (dropped)
            m_browser->removePageAt(index);
        qzIPageItemMatch* match = m_browser->hasMatch() ? m_browser->getMatch() : nullptr;
        // The tiles must still exist for this test; they are destroyed further down.
        if (match && std::any_of(pageTiles.begin(), pageTiles.end(),
                                 [match](qzIPageItemView* tile) { return match->matches(tile); }))
            m_browser->reapplyMatch();
    }
    if (!pageTiles.empty()) {
        qzIView* last = pageTiles.back()->getView();
        // Views behind the page move up by its whole tile count: when a page with positions 3 to 5
        // goes, position 6 becomes 3. The other pages keep their tiles, so no tile has to flow
        // between them.
        if (last)
            shiftViewPositions(static_cast<int>(last->getPosition()) + 1, -static_cast<int>(pageTiles.size()), -1);
        for (qzIPageItemView* tile : pageTiles)
            if (qzIView* view = tile->getView()) {
                view->setPosition(-1);
                view->save(false);
            }
    }
    if (dropped) {
        page->destroyItem();
    } else {
        while (qzIPageItemView* tile = page->removeViewAt(-1, true))
            tile->destroyItem();
    }
    rebuildTileList();
    return true;
}

void qzTileBook::collectViews(std::vector<qzIView*>& out, bool selected, bool ignoreMatch)
{
    // The browser's match describes the pages it is showing, so it filters only while this row is
    // active.
    qzIPageItemMatch* match = !ignoreMatch && m_browser && m_host.isActive() ? m_browser->getMatch() : nullptr;
    for (qzIPageItemView* tile : m_tiles) {
        if (match && !match->matches(tile))
            continue;
        qzIView* view = tile->getView();
        if (view && tile->isSelected() == selected) {
            // The caller gets a reference with each view and must release it, unlike in
            // collectAllViews, which hands out borrowed pointers.
            view->AddRef();
            out.push_back(view);
        }
    }
    std::stable_sort(out.begin(), out.end(), qzViewPositionLess());
}

void qzTileBook::collectAllViews(std::vector<qzIView*>& out)
{
    for (qzIPageItemView* tile : m_tiles)
        if (qzIView* view = tile->getView())
            out.push_back(view);
}

// The loop goes on after a hit, so each tile showing the widget is updated. The browser is told
// only when it shows this row.
bool qzTileBook::onWidgetChanged(qzIWidget* widget, qzIWidget* previous)
{
    for (qzIPageItemView* tile : m_tiles) {
        qzIView* view = tile->getView();
        if (!view || static_cast<qzIWidget*>(view->getWidget()) != widget)
            continue;
        tile->updateWidget(previous);
        if (m_browser && m_host.isActive())
            m_browser->updateItemView(widget, previous);
    }
    return false;
}

// Updates nest: going from 2 to 1 writes nothing, and going from 1 to 0 saves the view of each
// tile. A call with no update open still saves, and the depth does not drop below 0.
bool qzTileBook::endUpdate(bool inTransaction)
{
    if (m_updateDepth > 0)
        --m_updateDepth;
    if (m_updateDepth > 0)
        return true;
    if (inTransaction)
        m_host.beginDatabase();
    for (qzIPageItemView* tile : m_tiles)
        if (qzIView* view = tile->getView())
            view->save(false);
    return inTransaction ? m_host.commitDatabase() : true;
}

// Both ends of the range are included, and a to of -1 means no upper end. From 3 with delta 1,
// positions 3, 4 and 5 become 4, 5 and 6. Views that are not valid are neither moved nor saved.
void qzTileBook::shiftViewPositions(int from, int delta, int to)
{
    for (qzIPageItemView* tile : m_tiles) {
        qzIView* view = tile->getView();
        if (!view || !view->isValid())
            continue;
        const long long position = view->getPosition();
        if (position < from || (to != -1 && position > to))
            continue;
        view->setPosition(position + delta);
        if (m_updateDepth == 0)
            view->save(false);
    }
}

void qzTileBook::rebuildTileList()
{
    m_tiles.clear();
    for (qzIPageView* page : m_pages) {
        const std::vector<qzIPageItemView*> pageTiles = tilesOf(page);
        m_tiles.insert(m_tiles.end(), pageTiles.begin(), pageTiles.end());
    }
}

// Acts only if the tile passes the browser's current match, since another tile cannot change what
// is shown. With matchTouched the caller is left to reapply the match, so a batch does so once.
void qzTileBook::followMatch(qzIPageItemView* tile, bool notify, bool* matchTouched)
{
    if (!notify || !tile || !m_browser || !m_host.isActive() || !m_browser->hasMatch())
        return;
    qzIPageItemMatch* match = m_browser->getMatch();
    if (!match || !match->matches(tile))
        return;
    if (matchTouched)
        *matchTouched = true;
    else
        m_browser->reapplyMatch();
}

int qzTileBook::pageIndexOf(qzIPageView* page) const
{
    const auto found = std::find(m_pages.begin(), m_pages.end(), page);
    return found == m_pages.end() ? -1 : static_cast<int>(found - m_pages.begin());
}

std::vector<qzIPageItemView*> qzTileBook::tilesOf(qzIPageView* page) const
{
    std::vector<qzIPageItemView*> tiles;
    const int count = page->viewCount();
    for (int index = 0; index < count; ++index)
        if (qzIPageItemView* tile = page->viewAt(index))
            tiles.push_back(tile);
    return tiles;
}
