// A group row's tile bookkeeping over fake pages, tiles, views and browser: no windows.
#include "manager/gallery/model/qzIManagerBrowser.h"
#include "manager/gallery/model/qzIPageItemMatch.h"
#include "manager/gallery/model/qzIPageItemView.h"
#include "manager/gallery/model/qzIPageView.h"
#include "manager/gallery/model/qzTileBook.h"
#include "tests/manager/gallery/model/PageAndBrowserFakes.h"
#include "share/qzIView.h"
#include "share/qzWidget.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <deque>
#include <memory>
#include <set>
#include <vector>

namespace {

// A tile without a window that owns one reference to its view. The object outlives destroyItem()
// because tilePool owns it, so a test can still read destroyed and see that view is null.
class FakeTile : public qzIPageItemView
{
public:
    wxPoint getPosition() override { return wxPoint(); }
    wxSize getSize() override { return wxSize(84, 99); }
    bool moveTo(const wxPoint&, HDWP) override { return true; }
    wxWindow* getWindow() override { return nullptr; }
    qzITransObject* getTransObject() override { return nullptr; }
    void enableItem(bool) override {}
    // Gives the view's reference back and takes the tile off its page's child list. A clone has no
    // owner, as only createItemView() sets one, hence the null check.
    void destroyItem() override
    {
        EXPECT_FALSE(destroyed) << "a tile destroyed twice: its page went first and took it along";
        destroyed = true;
        attachView(nullptr);
        if (owner)
            owner->forgetChild(this);
    }
    void setSelected(bool s) override { selected = s; }
    bool isSelected() override { return selected; }
    void onSelectionChanged() override {}
    void updateWidget(qzIWidget*) override { ++updates; }
    qzIView* getView() override { return view; }
    // Takes over the caller's reference, so there is no AddRef here; the reference to the previous
    // view is released. Passing nullptr just lets the current view go.
    void attachView(qzIView* v) override
    {
        if (view)
            view->Release();
        view = v;
    }
    qzIPageItemView* clone(qzITransObject*, wxWindow*) override;
    wxRect getThumbnailRect() override { return wxRect(); }
    qzStaticBitmap* getThumbnailControl() override { return nullptr; }
    bool isThumbnailPending() override { return false; }
    void loadThumbnail() override {}

    std::deque<std::unique_ptr<FakeTile>>* pool = nullptr;
    FakePage* owner = nullptr;  // the page whose window it was made in
    qzIView* view = nullptr;
    bool selected = false;
    bool destroyed = false;
    int updates = 0;
};

FakeTile* newTile(std::deque<std::unique_ptr<FakeTile>>& pool)
{
    pool.push_back(std::make_unique<FakeTile>());
    pool.back()->pool = &pool;
    return pool.back().get();
}

// Both tiles show the same view for a while. The copy needs a reference of its own before
// attachView() takes it over: the count goes from 1 to 2, and back to 1 when the original is
// destroyed.
qzIPageItemView* FakeTile::clone(qzITransObject*, wxWindow*)
{
    FakeTile* copy = newTile(*pool);
    if (view) {
        view->AddRef();
        copy->attachView(view);
    }
    return copy;
}

// Matches the tiles of the views given by id.
class IdMatch : public qzIPageItemMatch
{
public:
    long addRef() override { return 1; }
    long release() override { return 1; }
    bool matches(qzIPageItemView* item) override
    {
        return item->getView() && ids.count(static_cast<FakeView*>(item->getView())->id) > 0;
    }
    std::set<int> ids;
};

// The fixture is the host of the book under test and also holds the row's state. Book and fixture
// work on the same pages, lastPage and tiles, so the host methods change them directly and the
// tests compare them afterwards.
class TileBook : public ::testing::Test, public qzTileBookHost
{
protected:
    // A new page is registered in pages and lastPage here, not by the caller. With failPages set
    // it returns nullptr before either is touched, which lets a test check that a failed operation
    // changed nothing.
    qzIPageView* createPage() override
    {
        if (failPages)
            return nullptr;
        pagePool.push_back(std::make_unique<FakePage>(capacity));
        pages.push_back(pagePool.back().get());
        lastPage = pages.back();
        return lastPage;
    }
    qzIPageItemView* createItemView(qzIPageView* page, bool) override
    {
        FakeTile* tile = newTile(tilePool);
        tile->owner = static_cast<FakePage*>(page ? page : lastPage);
        if (tile->owner)
            tile->owner->children.push_back(tile);
        tiles.push_back(tile);
        return tile;
    }
    bool isActive() override { return active; }
    wxSize itemViewSize(qzIView*) override { return wxSize(84, 99); }
    bool addViewImpl(qzIView* view, bool notify, bool* touched) override { return book.addView(view, notify, touched); }
    bool insertViewImpl(qzIView* view, int position, bool notify, bool* touched) override
    {
        return book.insertView(view, position, notify, touched);
    }
    bool removeViewImpl(qzIView* view, bool notify, bool* touched) override
    {
        return book.removeView(view, notify, touched);
    }
    bool beginDatabase() override
    {
        ++begun;
        return true;
    }
    bool commitDatabase() override
    {
        ++committed;
        return true;
    }

    // Creates the views up to id on demand, so index and id agree: view(9) after build(4) makes 4
    // to 9. A new view starts with one reference, which addView() or insertView() consumes.
    FakeView* view(int id)
    {
        while (static_cast<int>(viewPool.size()) <= id)
            viewPool.push_back(std::make_unique<FakeView>(static_cast<int>(viewPool.size())));
        return viewPool[id].get();
    }
    // The row as built from a group of n views: one page first, the views appended in order.
    void build(int n)
    {
        // The page comes first because addView() without pages succeeds but makes no tile. A
        // failing ASSERT_TRUE leaves only build(), not the test that called it.
        createPage();
        for (int id = 0; id < n; ++id)
            ASSERT_TRUE(book.addView(view(id), true, nullptr));
    }
    // The ids on each page, in order.
    std::vector<std::vector<int>> layout()
    {
        std::vector<std::vector<int>> ids;
        for (qzIPageView* page : pages) {
            ids.emplace_back();
            for (qzIPageItemView* tile : static_cast<FakePage*>(page)->tiles)
                ids.back().push_back(static_cast<FakeView*>(tile->getView())->id);
        }
        return ids;
    }
    // What every operation keeps: the tile list is the pages' tiles in order, every page but the last
    // is full, and each view's position (as written) is its tile's index.
    void expectConsistent()
    {
        // Needs at least one page, as pages.back() is read below. Call it after the outermost
        // endUpdate(): while an update is open the saved positions lag behind.
        std::vector<qzIPageItemView*> expected;
        for (size_t p = 0; p < pages.size(); ++p) {
            FakePage* page = static_cast<FakePage*>(pages[p]);
            if (p + 1 < pages.size() && page->cap > 0) {
                EXPECT_EQ(page->cap, page->viewCount()) << "page " << p;
            }
            expected.insert(expected.end(), page->tiles.begin(), page->tiles.end());
        }
        EXPECT_EQ(expected, tiles);
        for (size_t i = 0; i < tiles.size(); ++i) {
            FakeView* v = static_cast<FakeView*>(tiles[i]->getView());
            EXPECT_EQ(static_cast<long long>(i), v->position) << "view " << v->id;
            EXPECT_EQ(static_cast<long long>(i), v->savedPosition) << "view " << v->id;
        }
        EXPECT_EQ(pages.back(), lastPage);
    }

    // Read when a page is created, so a test must set it before build().
    int capacity = 3;
    bool failPages = false;
    bool active = false;
    int begun = 0;
    int committed = 0;
    std::vector<qzIPageView*> pages;
    qzIPageView* lastPage = nullptr;
    std::vector<qzIPageItemView*> tiles;
    FakeBrowser browserObject;
    qzIManagerBrowser* browser = &browserObject;
    int updateDepth = 0;
    qzTileBook book{*this, pages, lastPage, tiles, browser, updateDepth};
    // The pools own what the book sees only as bare pointers. A page dropped from pages stays in
    // pagePool at its creation index, so pagePool[2] is the third page made even after its
    // removal.
    std::deque<std::unique_ptr<FakePage>> pagePool;
    std::deque<std::unique_ptr<FakeTile>> tilePool;
    std::deque<std::unique_ptr<FakeView>> viewPool;
};

TEST_F(TileBook, AddingFillsPagesInOrderAndStartsAPageOnlyWhenTheLastIsFull)
{
    build(7);
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 1, 2}, {3, 4, 5}, {6}}), layout());
    expectConsistent();
    // Each tile holds one reference: the caller's was taken over.
    for (int id = 0; id < 7; ++id)
        EXPECT_EQ(1, view(id)->refs) << id;
}

// Tile 2 moves from the first page to the second and tile 5 from there to a new third page. Each
// move replaces the tile by a new one, so two tiles are destroyed.
TEST_F(TileBook, InsertingAtTheFrontOfFullPagesMovesALastTileOnPerPageAndAddsAPage)
{
    build(6);
    ASSERT_TRUE(book.insertView(view(9), 0, true, nullptr));
    EXPECT_EQ((std::vector<std::vector<int>>{{9, 0, 1}, {2, 3, 4}, {5}}), layout());
    expectConsistent();
    // The tiles that changed page are new ones; the old are gone and hold no view.
    int destroyed = 0;
    for (const auto& tile : tilePool)
        destroyed += tile->destroyed ? 1 : 0;
    EXPECT_EQ(2, destroyed);
    for (int id : {0, 1, 2, 3, 4, 5, 9})
        EXPECT_EQ(1, view(id)->refs) << id;
}

TEST_F(TileBook, InsertingOnTheLastPageMovesNothingOnAndLeavesNoGap)
{
    // With three tiles a page, position 5 is slot 2 of the second page, which holds just one tile;
    // the new tile takes index 4 instead.
    build(4);
    // Past the last tile but on the last page: at the end, without a gap in the positions.
    ASSERT_TRUE(book.insertView(view(10), 5, true, nullptr));
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 1, 2}, {3, 10}}), layout());
    expectConsistent();
    ASSERT_TRUE(book.insertView(view(9), 4, true, nullptr));
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 1, 2}, {3, 9, 10}}), layout());
    expectConsistent();
}

TEST_F(TileBook, RefusedInsertionsLeaveEveryPositionAsItWas)
{
    struct Case
    {
        const char* what;
        int tiles;
        int position;
        bool failPages;
    };
    // The page index is position / capacity: 6 / 3 and 7 / 3 both give 2, but only pages 0 and 1
    // exist. In the other two cases the second page's last tile would need a third page, and
    // failPages denies it.
    const std::vector<Case> cases = {
        {"page index past the pages, every page full", 6, 6, false},
        {"page index past the pages", 4, 7, false},
        {"no page for the last tile", 6, 0, true},
        {"no page for the last tile, later position", 6, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so row and views start afresh. Tiles of earlier cases stay
        // in tilePool with pointers to freed views; they are no longer in tiles, and FakeTile has
        // no destructor that would release them.
        pages.clear();
        tiles.clear();
        lastPage = nullptr;
        viewPool.clear();
        failPages = false;
        build(c.tiles);
        failPages = c.failPages;
        const auto before = layout();
        EXPECT_FALSE(book.insertView(view(20), c.position, true, nullptr));
        EXPECT_EQ(before, layout());
        expectConsistent();
        EXPECT_EQ(0, view(20)->refs);  // consumed even when refused
    }
}

TEST_F(TileBook, APageThatRefusesTheTileLeavesNoTileAndNoGap)
{
    build(4);
    pagePool[1]->refuse = true;
    EXPECT_FALSE(book.addView(view(9), true, nullptr));
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 1, 2}, {3}}), layout());
    expectConsistent();
    EXPECT_EQ(0, view(9)->refs);
}

TEST_F(TileBook, RemovingTheFirstTilePullsTilesBackAndDropsTheEmptiedLastPage)
{
    build(7);
    active = true;
    // Tile 3 moves back to the first page and tile 6 to the second, which leaves the third page
    // empty.
    ASSERT_TRUE(book.removeView(view(0), true, nullptr));
    EXPECT_EQ((std::vector<std::vector<int>>{{1, 2, 3}, {4, 5, 6}}), layout());
    expectConsistent();
    EXPECT_EQ(-1, view(0)->savedPosition);
    EXPECT_EQ(0, view(0)->refs);
    EXPECT_EQ(std::vector<int>{-1}, browserObject.removedPages);
    EXPECT_TRUE(pagePool[2]->destroyed);

    // The only page stays, also when it empties.
    ASSERT_TRUE(book.removeView(view(1), true, nullptr));
    ASSERT_TRUE(book.removeView(view(2), true, nullptr));
    ASSERT_TRUE(book.removeView(view(3), true, nullptr));
    ASSERT_TRUE(book.removeView(view(4), true, nullptr));
    ASSERT_TRUE(book.removeView(view(5), true, nullptr));
    ASSERT_TRUE(book.removeView(view(6), true, nullptr));
    // Taking out 1, 2 and 3 pulls 4, 5 and 6 onto the first page and drops the second; the last
    // three removals then empty the page that stays.
    ASSERT_EQ(1u, pages.size());
    EXPECT_FALSE(pagePool[0]->destroyed);
    EXPECT_TRUE(tiles.empty());
    // With a page present, removing a view that has no tile fails; without pages the same call
    // succeeds.
    EXPECT_FALSE(book.removeView(view(6), true, nullptr));
}

TEST_F(TileBook, TheLastTileOfTheLastPageGoesBeforeItsPage)
{
    build(7);
    active = true;
    // View 6 is alone on its page, so its tile and the page both go. If the page went first it
    // would take the tile along, and the tile's own destroyItem() would then fail the destroyed
    // check.
    ASSERT_TRUE(book.removeView(view(6), true, nullptr));
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 1, 2}, {3, 4, 5}}), layout());
    expectConsistent();
    EXPECT_TRUE(pagePool[2]->destroyed);
    EXPECT_EQ(std::vector<int>{-1}, browserObject.removedPages);
}

TEST_F(TileBook, RemovingViewsGoesFromTheHighestPositionDownAndEndsContiguous)
{
    build(8);
    std::vector<qzIView*> gone = {view(3), view(0), view(7), view(4)};
    // Working from 7 down to 0 keeps the positions of the views still to be removed. The vector
    // passed in is sorted ascending on return.
    ASSERT_TRUE(book.removeViews(gone));
    EXPECT_EQ((std::vector<qzIView*>{view(0), view(3), view(4), view(7)}), gone);
    EXPECT_EQ((std::vector<std::vector<int>>{{1, 2, 5}, {6}}), layout());
    expectConsistent();
}

TEST_F(TileBook, InsideAnUpdateShiftedPositionsAreWrittenOnceAtTheEnd)
{
    build(4);
    for (int id = 0; id < 4; ++id)
        view(id)->saves = 0;
    book.beginUpdate();
    book.beginUpdate();
    ASSERT_TRUE(book.removeView(view(0), true, nullptr));
    EXPECT_EQ(1, view(0)->saves);  // the removed view at once
    EXPECT_EQ(-1, view(0)->savedPosition);
    for (int id = 1; id < 4; ++id)
        EXPECT_EQ(0, view(id)->saves) << id;
    EXPECT_TRUE(book.endUpdate(true));
    EXPECT_EQ(0, begun);  // the outer update is still open
    EXPECT_TRUE(book.endUpdate(true));
    // Two nested updates give one transaction, opened and committed by the outer endUpdate().
    EXPECT_EQ(1, begun);
    EXPECT_EQ(1, committed);
    for (int id = 1; id < 4; ++id)
        EXPECT_EQ(1, view(id)->saves) << id;
    expectConsistent();

    book.beginUpdate();
    ASSERT_TRUE(book.insertView(view(9), 0, true, nullptr));
    EXPECT_TRUE(book.endUpdate(false));  // written without a transaction
    EXPECT_EQ(1, begun);
    expectConsistent();
}

TEST_F(TileBook, PagesOfAnyCapacityTakeInsertionsAtTheEnd)
{
    capacity = -1;
    build(3);
    // With capacity -1, position 1 is not used as a slot: view 9 is appended after 2, and the one
    // page holds all four.
    ASSERT_TRUE(book.insertView(view(9), 1, true, nullptr));
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 1, 2, 9}}), layout());
    expectConsistent();
}

TEST_F(TileBook, RemovingAPageShiftsTheLaterPositionsAndTheOnlyPageIsEmptiedNotDestroyed)
{
    build(7);
    // Views 3, 4 and 5 go with their page, and view 6 shifts from position 6 to 3.
    ASSERT_TRUE(book.removePageAt(1));
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 1, 2}, {6}}), layout());
    expectConsistent();
    for (int id : {3, 4, 5})
        EXPECT_EQ(-1, view(id)->savedPosition) << id;
    EXPECT_TRUE(pagePool[1]->destroyed);
    EXPECT_TRUE(book.removePageAt(5));  // past the end: nothing

    ASSERT_TRUE(book.removePage(pages[1]));
    ASSERT_TRUE(book.removePageAt(0));
    ASSERT_EQ(1u, pages.size());
    EXPECT_FALSE(pagePool[0]->destroyed);
    EXPECT_TRUE(tiles.empty());
    EXPECT_TRUE(book.addView(view(8), true, nullptr));  // the kept page still takes tiles
    expectConsistent();
}

TEST_F(TileBook, WithoutPagesViewOperationsSucceedAndConsumeTheReference)
{
    EXPECT_TRUE(book.addView(view(0), true, nullptr));
    EXPECT_TRUE(book.insertView(view(1), 0, true, nullptr));
    EXPECT_TRUE(book.removeView(view(2), true, nullptr));
    EXPECT_EQ(0, view(0)->refs);
    EXPECT_EQ(0, view(1)->refs);
    EXPECT_EQ(1, view(2)->refs);
    EXPECT_FALSE(book.addView(nullptr, true, nullptr));
}

TEST_F(TileBook, CollectingTakesTheSelectedTilesThatPassTheMatchSortedWithAReferenceEach)
{
    build(6);
    active = true;
    IdMatch match;
    match.ids = {1, 2, 4};
    browserObject.match = &match;
    // Of the selected views only 1 and 4 are also in match.ids: 2 matches but is not selected, 3
    // is selected but does not match. The order of selecting does not matter, as the result
    // follows the row.
    for (int index : {4, 1, 3})
        tiles[index]->setSelected(true);

    std::vector<qzIView*> out;
    book.collectViews(out, true, false);
    EXPECT_EQ((std::vector<qzIView*>{view(1), view(4)}), out);
    EXPECT_EQ(2, view(1)->refs);

    std::vector<qzIView*> all;
    book.collectViews(all, true, true);
    EXPECT_EQ((std::vector<qzIView*>{view(1), view(3), view(4)}), all);
}

TEST_F(TileBook, MatchHitsAreAppliedAgainOncePerBatch)
{
    build(3);
    active = true;
    IdMatch match;
    match.ids = {7, 8, 9};
    browserObject.match = &match;
    ASSERT_TRUE(book.addView(view(7), true, nullptr));
    EXPECT_EQ(1, browserObject.reapplied);

    std::vector<qzIView*> more = {view(8), view(9), view(10)};
    // The positions may be fewer than the views: 8 goes to the front, and 9 and 10, without an
    // entry, go to the end. Two of the three match, yet the match is applied again just once.
    std::vector<int> positions = {0};
    ASSERT_TRUE(book.insertViews(more, &positions));
    EXPECT_EQ(2, browserObject.reapplied);
    EXPECT_EQ((std::vector<std::vector<int>>{{8, 0, 1}, {2, 7, 9}, {10}}), layout());
    expectConsistent();

    // With touched passed, a hit is reported through it and applying the match again is left to
    // the caller, so reapplied stays at 2.
    bool touched = false;
    ASSERT_TRUE(book.removeView(view(0), true, &touched));
    EXPECT_FALSE(touched);  // the removed tile did not match
    ASSERT_TRUE(book.removeView(view(8), true, &touched));
    EXPECT_TRUE(touched);
    EXPECT_EQ(2, browserObject.reapplied);
}

TEST_F(TileBook, AChangedWidgetRefreshesItsTilesAndTheBrowsersResultTiles)
{
    build(4);
    qzWidget* changed = reinterpret_cast<qzWidget*>(&capacity);  // never dereferenced
    qzIWidget* changedKey = changed;
    view(1)->widget = changed;
    view(3)->widget = changed;
    EXPECT_FALSE(book.onWidgetChanged(changedKey, nullptr));
    EXPECT_EQ(0, browserObject.itemViewUpdates);  // not shown in the browser
    active = true;
    book.onWidgetChanged(changedKey, nullptr);
    EXPECT_EQ(2, browserObject.itemViewUpdates);
    // One refresh per call: the row's own tiles are updated even while it is not active.
    EXPECT_EQ(2, static_cast<FakeTile*>(tiles[1])->updates);
    EXPECT_EQ(0, static_cast<FakeTile*>(tiles[0])->updates);
}

}  // namespace
