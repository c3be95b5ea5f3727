// Pages of tiles: the grid's capacity, the empty text, finding tiles, selections, the predicates by which
// the browser filters, the next page, and the loading of thumbnails that must come to an end.
#include "GalleryTestSupport.h"
#include "manager/gallery/model/qzPageItemMatchAnyStr.h"
#include "manager/gallery/model/qzPageItemMatchSelected.h"
#include "manager/gallery/qzSearchWidgetPageView.h"
#include "manager/gallery/qzSingleWidgetView.h"
#include "manager/gallery/qzWidgetPageView.h"
#include "share/qzIView.h"
#include "share/qzIViewVector.h"
#include "toolkit/qzStaticText.h"

using namespace gallerytest;

namespace {

// Each test gets its own fixture and so its own top window. Pages and tiles are created with plain
// new and not deleted by the tests: they are child windows and go when TopWindow deletes its
// frame.
class Pages : public ::testing::Test
{
protected:
    qzWidgetPageView* makePage()
    {
        // The page takes the panel's size, so its capacity follows from the window. The tests ask
        // capacity() for the number and do not assume one.
        return new qzWidgetPageView(top.panel, true, top.panel, wxID_ANY, wxPoint(0, 0), top.panel->GetSize(), 0);
    }
    // A tile showing view (its reference passes), or no view.
    qzSingleWidgetView* makeTile(qzWidgetPageView* page, qzIView* view = nullptr)
    {
        // The start position does not matter for tiles that are inserted, as the grid places them.
        // The size does: it is the one canFit() is asked about later.
        auto* tile = new qzSingleWidgetView(page, true, page, wxID_ANY, wxPoint(300, 300), wxSize(84, 99), 0,
                                            wxT("qzSingleWidgetView"), ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR,
                                            true);
        if (view)
            tile->attachView(view);
        return tile;
    }
    // Tiles of the group's views on the page, in order.
    std::vector<qzSingleWidgetView*> fill(qzWidgetPageView* page, qzIGroup* group)
    {
        // getViews() hands out one reference per view. Each passes to the tile made for it, so
        // this method keeps none for itself.
        qzIViewVector views;
        group->getViews(views);
        std::vector<qzSingleWidgetView*> tiles;
        for (qzIView* view : views) {
            tiles.push_back(makeTile(page, view));
            // Index -1 appends. The result is the tile's index, and a negative value means the
            // page refused it.
            EXPECT_GE(page->insertView(tiles.back(), -1, true), 0);
        }
        // Only the list is emptied here. releaseAll(), as memberNames() uses it, would give back
        // references that now belong to the tiles.
        views.clear();
        return tiles;
    }

    TopWindow top;
};

TEST_F(Pages, AFullPageRefusesATileUntilOneLeavesAndShowsItsTextOnlyWhileEmpty)
{
    qzWidgetPageView* page = makePage();
    const int capacity = page->capacity();
    // At least two cells are needed, because tiles 0 and 1 are compared below.
    ASSERT_GT(capacity, 1);
    EXPECT_TRUE(page->getEmptyTextControl()->IsShown());
    EXPECT_EQ(wxString::FromUTF8("文件夹中暂无widget"), page->getEmptyText());

    std::vector<qzSingleWidgetView*> tiles;
    for (int i = 0; i < capacity; ++i) {
        tiles.push_back(makeTile(page));
        EXPECT_EQ(i, page->insertView(tiles.back(), -1, true));
    }
    EXPECT_FALSE(page->getEmptyTextControl()->IsShown());
    EXPECT_FALSE(page->canFit(wxSize(84, 99)));
    qzSingleWidgetView* extra = makeTile(page);
    // A full page answers -2 and keeps its count. The refused tile remains usable and is inserted
    // further down.
    EXPECT_EQ(-2, page->insertView(extra, -1, true));
    EXPECT_EQ(capacity, page->viewCount());

    // Index -1 means the last tile. Its removal frees one cell, so the refused tile now fits at
    // index 0 and the former first tile moves to index 1.
    EXPECT_EQ(tiles.back(), page->removeViewAt(-1, true));
    EXPECT_EQ(0, page->insertView(extra, 0, true));
    EXPECT_EQ(extra, page->viewAt(0));
    // Tiles are placed by the grid: the first two cells lie side by side on one row.
    EXPECT_EQ(extra->GetPosition().y, page->viewAt(1)->getPosition().y);
    EXPECT_LT(extra->GetPosition().x, page->viewAt(1)->getPosition().x);

    while (page->viewCount() > 0)
        page->removeViewAt(-1, false);
    EXPECT_TRUE(page->getEmptyTextControl()->IsShown());
    // On an empty page neither -1 nor 0 names a tile, and both lookups answer null.
    EXPECT_EQ(nullptr, page->removeViewAt(-1, false));
    EXPECT_EQ(nullptr, page->viewAt(0));
}

TEST_F(Pages, SelectionHelpersAndFindingTiles)
{
    auto a = makeWidget("alpha");
    auto b = makeWidget("beta");
    auto group = makeGroup("pages-select", {a.get(), b.get()});
    qzWidgetPageView* page = makePage();
    // An empty page counts as wholly selected, as it has no tile that is not.
    EXPECT_TRUE(page->isAllSelected());
    std::vector<qzSingleWidgetView*> tiles = fill(page, group);
    ASSERT_EQ(2u, tiles.size());
    tiles[1]->setSelected(true);
    EXPECT_FALSE(page->isAllSelected());

    std::vector<qzIView*> unselected;
    // With false the helper collects the tiles that are not selected, here only the first. The
    // views come with a reference of their own, which is why the test releases the one it gets.
    page->collectSelected(unselected, false);
    ASSERT_EQ(1u, unselected.size());
    EXPECT_EQ(tiles[0]->getView(), unselected[0]);
    unselected[0]->Release();

    int index = 0;
    AutoCleanComInterface<qzIView> anywhere(group->findView(b.get()));
    // Position -1 names no place in the group, yet the tile is found at index 1, so the lookup
    // must not depend on a valid position.
    anywhere->setPosition(-1);
    EXPECT_EQ(tiles[1], page->findView(anywhere.get(), &index));
    EXPECT_EQ(1, index);
    EXPECT_EQ(tiles[0], page->findViewByWidget(a.get(), &index));
    EXPECT_EQ(0, index);
    auto stranger = makeWidget("stranger");
    EXPECT_EQ(nullptr, page->findViewByWidget(stranger.get(), &index));
    // A failed search also writes the index: -2 replaces the 0 left by the search before, so a
    // caller cannot mistake an old index for a hit.
    EXPECT_EQ(-2, index);
}

TEST_F(Pages, TheNamePredicateIgnoresCaseAndTheSelectionPredicateFollowsTheTiles)
{
    struct Case { const char* name; bool matches; };
    // The pattern is "abc". "xABCy" holds it in the middle and in other case, "ab-c" has the
    // letters but not in one run, and "c" is shorter than the pattern.
    const std::vector<Case> cases = {{"xABCy", true}, {"ABC", true}, {"ab-c", false}, {"abc", true}, {"c", false}};
    qzWidgetPageView* page = makePage();
    // This list owns the references, while members holds bare pointers to the same widgets and
    // must not be used after it.
    std::vector<AutoCleanComInterface<qzEmbedWidget>> widgets;
    std::vector<qzWidget*> members;
    for (const Case& c : cases) {
        widgets.push_back(makeWidget(c.name));
        members.push_back(widgets.back().get());
    }
    auto group = makeGroup("pages-match", members);
    std::vector<qzSingleWidgetView*> tiles = fill(page, group);

    auto* byName = new qzPageItemMatchAnyStr(wxT("abc"));
    // An empty pattern filters nothing out: every tile matches.
    auto* everything = new qzPageItemMatchAnyStr(wxString());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].matches, byName->matches(tiles[i])) << cases[i].name;
        EXPECT_TRUE(everything->matches(tiles[i])) << cases[i].name;
    }
    auto* selected = new qzPageItemMatchSelected();
    // Tile 2 is "ab-c", which the name predicate rejects. That it matches here shows that only the
    // selection counts.
    tiles[2]->setSelected(true);
    EXPECT_TRUE(selected->matches(tiles[2]));
    EXPECT_FALSE(selected->matches(tiles[0]));

    // A new predicate starts with one reference, so addRef() gives 2 and the two releases give 1
    // and 0. Predicates are given up by release() and not by delete.
    EXPECT_EQ(2, byName->addRef());
    EXPECT_EQ(1, byName->release());
    EXPECT_EQ(0, byName->release());
    EXPECT_EQ(0, everything->release());
    EXPECT_EQ(0, selected->release());
}

// A tile whose widget has nothing to read or fetch must not keep its page loading: the browser asks for
// idle time as long as a page has pending tiles.
TEST_F(Pages, LoadingPendingThumbnailsComesToAnEnd)
{
    std::vector<AutoCleanComInterface<qzEmbedWidget>> widgets;
    std::vector<qzWidget*> members;
    for (int i = 0; i < 5; ++i) {
        widgets.push_back(makeWidget("pending" + std::to_string(i)));
        members.push_back(widgets.back().get());
    }
    // Two with a picture on disk, three with the default thumbnail and no address.
    for (int i : {0, 3}) {
        ASSERT_TRUE(widgets[i]->setThumbnail(("pending" + std::to_string(i) + ".png").c_str()));
        widgets[i]->save(false);
        wxImage image(40, 40);
        image.SetRGB(wxRect(0, 0, 40, 40), 200, 30, 30);
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(widgets[i]->getThumbnailPath().c_str()), wxBITMAP_TYPE_PNG));
    }
    auto group = makeGroup("pages-pending", members);
    qzWidgetPageView* page = makePage();
    std::vector<qzSingleWidgetView*> tiles = fill(page, group);
    // Every tile starts as pending, also those for which no picture will ever be found.
    for (qzSingleWidgetView* tile : tiles)
        EXPECT_TRUE(tile->isThumbnailPending());
    EXPECT_TRUE(page->hasPendingViews());

    // Tiles without a picture count towards the batch too. Five tiles in batches of two are done
    // as 0 and 1, then 2 and 3, then 4 alone, which makes the three rounds expected below.
    EXPECT_EQ(2, page->loadPendingViews(2));
    EXPECT_FALSE(tiles[0]->isThumbnailPending());
    EXPECT_FALSE(tiles[1]->isThumbnailPending());
    EXPECT_TRUE(tiles[2]->isThumbnailPending());
    // Starts at 1 for the call above. The bound of 10 makes a page that never finishes fail the
    // test instead of hanging it.
    int rounds = 1;
    while (page->hasPendingViews() && rounds < 10) {
        page->loadPendingViews(2);
        ++rounds;
    }
    EXPECT_FALSE(page->hasPendingViews());
    EXPECT_EQ(3, rounds);
    EXPECT_EQ(0, page->loadPendingViews(2));
}

TEST_F(Pages, TheNextPageHasTheSameGridAndNoTiles)
{
    qzWidgetPageView* page = makePage();
    // The first page gets a tile, so that the count of 0 on the next one shows that the grid is
    // carried over but the content is not.
    page->insertView(makeTile(page), -1, true);
    auto* next = dynamic_cast<qzWidgetPageView*>(page->createNextPage(top.panel, top.panel));
    ASSERT_TRUE(next);
    EXPECT_EQ(page->capacity(), next->capacity());
    EXPECT_EQ(page->getLayoutFormat().getHorizontalGap(), next->getLayoutFormat().getHorizontalGap());
    EXPECT_EQ(page->getLayoutFormat().getVerticalGap(), next->getLayoutFormat().getVerticalGap());
    EXPECT_EQ(page->getLayoutFormat().getMargins().left, next->getLayoutFormat().getMargins().left);
    EXPECT_EQ(0, next->viewCount());
    EXPECT_TRUE(next->getEmptyTextControl()->IsShown());
    EXPECT_EQ(ETBPM_OWN_BUFFER, next->getBufferPaintingData().mode);
}

TEST_F(Pages, TheSearchPageTakesAnyNumberAndLoadsNothing)
{
    auto* page = new qzSearchWidgetPageView(top.panel, true, top.panel, wxID_ANY, wxPoint(0, 0),
                                            top.panel->GetSize(), 0);
    // A capacity of -1 stands for no limit. Code that compares a tile count with the capacity has
    // to treat it apart, or the page would look full from the start.
    EXPECT_EQ(-1, page->capacity());
    EXPECT_EQ(0, page->loadPendingViews(2));
    EXPECT_FALSE(page->hasPendingViews());
    EXPECT_TRUE(page->canFit(wxSize(60, 20)));
    // The cast checks that the successor is a search page again; a plain widget page would bring
    // the limited grid back. Margin and justification are read from the successor as well.
    auto* next = dynamic_cast<qzSearchWidgetPageView*>(page->createNextPage(top.panel, top.panel));
    ASSERT_TRUE(next);
    EXPECT_EQ(10, next->getLayoutFormat().getMargins().right);
    EXPECT_TRUE(next->getLayoutFormat().isJustify());
}

}  // namespace
