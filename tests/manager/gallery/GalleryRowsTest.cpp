// Group rows: the pages built from the group at the first activation, reused or rebuilt later, the
// waiting text, the rename in place (refused for system groups), and the feedback of a group drag.
#include "GalleryTestSupport.h"
#include "manager/gallery/model/qzIPageItemView.h"
#include "manager/gallery/model/qzIPageView.h"
#include "manager/gallery/qzNavMenuItem.h"
#include "manager/gallery/qzSingleWidgetView.h"
#include "manager/gallery/qzBrowserControlBtOption.h"
#include "manager/gallery/qzManagerWidgetBrowser.h"
#include "manager/gallery/model/qzPageItemMatchAnyStr.h"
#include "share/qzIView.h"
#include "share/qzShareConstants.h"
#include "toolkit/qzTextCtrl.h"
#include "toolkit/qzListEvent.h"
#include "toolkit/qzAlphaBuffer.h"
#include <wx/image.h>
#include <wx/textctrl.h>

using namespace gallerytest;

namespace {

class Rows : public ::testing::Test
{
protected:
    qzNavMenuItem* makeRow(qzIGroup* group)
    {
        auto* row = new qzNavMenuItem(top.frame, true, top.frame, wxID_ANY, wxNullBitmap, wxPoint(0, 440),
                                      wxSize(150, 22));
        if (group) {
            // The row takes over the reference passed to setGroup(). The extra one taken here
            // leaves the caller's own reference intact.
            group->AddRef();
            row->setGroup(group);
        }
        return row;
    }
    // A group of n widgets.
    AutoCleanComInterface<qzIGroup> groupOf(const std::string& name, int n)
    {
        std::vector<qzWidget*> members;
        for (int i = 0; i < n; ++i) {
            // The list keeps growing over the cases of a test, so the widgets of the group made
            // last are its last n entries.
            widgets.push_back(makeWidget(name + std::to_string(i)));
            members.push_back(widgets.back().get());
        }
        return makeGroup(name, members);
    }
    // Tiles per page of the row's first page.
    int capacityOf(qzNavMenuItem* row) { return row->pageAt(0)->capacity(); }

    TopWindow top;
    // Declared after top because it is built on top.panel; members are destroyed in reverse order,
    // so the browser goes before the window does.
    RecordingBrowser browser{top.panel};
    std::vector<AutoCleanComInterface<qzEmbedWidget>> widgets;
};

TEST_F(Rows, TheFirstActivationPagesTheGroupFillingEachPageToItsCapacity)
{
    // A row without a group still builds one empty page, which is enough to learn the capacity the
    // cases below depend on.
    qzNavMenuItem* probe = makeRow(nullptr);
    probe->onToggledOn(&browser);
    const int capacity = capacityOf(probe);
    ASSERT_GT(capacity, 0);
    EXPECT_EQ(1, probe->pageCount());
    EXPECT_EQ(wxString::FromUTF8("文件夹中暂无widget"), probe->pageAt(0)->getEmptyText());
    probe->destroyItem();
    // The recorded pointers are stale once the row is destroyed. A page left here would also keep
    // the next row's first page out of the browser.
    browser.pages.clear();

    struct Case { int views; int pages; int onLastPage; };
    // The cases stand on both sides of the page break. With a capacity of 12, for example, 12
    // views fill one page exactly and start no second one, while 13 give two pages with a single
    // tile on the last.
    const std::vector<Case> cases = {{0, 1, 0}, {1, 1, 1}, {capacity, 1, capacity}, {capacity + 1, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.views);
        auto group = groupOf("rows-build-" + std::to_string(c.views) + "-", c.views);
        qzNavMenuItem* row = makeRow(group);
        // False says that the pages were built by this call and not taken over from an earlier
        // activation.
        EXPECT_FALSE(row->onToggledOn(&browser));
        EXPECT_EQ(c.pages, row->pageCount());
        EXPECT_EQ(c.views, row->viewCount());
        EXPECT_EQ(c.onLastPage, row->pageAt(-1)->viewCount());
        // Every page went to the browser, in order, and the row counts as active.
        ASSERT_EQ(static_cast<size_t>(c.pages), browser.pages.size());
        for (int p = 0; p < c.pages; ++p)
            EXPECT_EQ(static_cast<qzILayoutListItem*>(row->pageAt(p)), browser.pages[p]);
        EXPECT_TRUE(row->isActive());
        if (c.views > 0) {
            // The group's first widget lies c.views entries before the end of the list, and must
            // be on the row's first tile. An empty group has no such tile, hence the condition.
            EXPECT_EQ(row->viewAt(0)->getView()->getWidget(), widgets[widgets.size() - c.views].get());
            EXPECT_EQ(row->viewAt(-1), row->pageAt(-1)->viewAt(row->pageAt(-1)->viewCount() - 1));
        }
        row->destroyItem();
        browser.pages.clear();
    }
}

TEST_F(Rows, AnotherRowsPageStillShownKeepsTheFirstPageOutOfTheBrowser)
{
    // This row's page stays in the browser for the whole test, as if its replacement had not
    // finished yet.
    qzNavMenuItem* other = makeRow(nullptr);
    other->onToggledOn(&browser);
    ASSERT_EQ(1u, browser.pages.size());
    auto group = groupOf("rows-behind-", 2);
    qzNavMenuItem* row = makeRow(group);
    row->onToggledOn(&browser);
    // The browser still holds just the other row's page. The new row has built its page and both
    // tiles, but keeps the page hidden and does not count as active.
    EXPECT_EQ(1u, browser.pages.size());
    EXPECT_FALSE(row->isActive());
    EXPECT_FALSE(row->pageAt(0)->getWindow()->IsShown());
    EXPECT_EQ(2, row->viewCount());
}

TEST_F(Rows, ReactivationReusesThePagesWithTheSameBrowserAndRebuildsThemForAnother)
{
    auto group = groupOf("rows-again-", 3);
    qzNavMenuItem* row = makeRow(group);
    row->onToggledOn(&browser);
    qzIPageView* first = row->pageAt(0);
    _qzPageSet taken;
    // Control passes in three steps: the browser gives its pages up, the row takes them back when
    // toggled off, and the next activation puts them into the browser again.
    browser.takePages(taken);
    EXPECT_TRUE(row->onToggledOff(&browser, &taken, 0));
    // True means the pages were reused, which the unchanged address of the first page confirms.
    // Page 0 was remembered, and no jump is needed to reach it.
    EXPECT_TRUE(row->onToggledOn(&browser));
    EXPECT_EQ(first, row->pageAt(0));
    EXPECT_TRUE(browser.gotoCalls.empty());

    browser.takePages(taken);
    // The last argument is the page to come back to: toggled off on 2, the row asks the browser
    // for page 2 at its next activation.
    row->onToggledOff(&browser, &taken, 2);
    row->onToggledOn(&browser);
    EXPECT_EQ(std::vector<int>({2}), browser.gotoCalls);

    // Released pages are built again, starting on the first page.
    browser.takePages(taken);
    row->onToggledOff(&browser, &taken, 2);
    // Drops the tiles together with the pages, and with them the remembered page 2: the activation
    // below asks for no jump.
    row->releasePages(false);
    EXPECT_EQ(0, row->pageCount());
    EXPECT_EQ(0, row->viewCount());
    // The recorder still holds the 2 from before, which would hide whether the rebuilt row jumps.
    browser.gotoCalls.clear();
    EXPECT_FALSE(row->onToggledOn(&browser));
    EXPECT_TRUE(browser.gotoCalls.empty());
    EXPECT_EQ(3, row->viewCount());

    RecordingBrowser another(top.panel);
    // The first browser gives its pages up before the row turns to another one, so it keeps no
    // pointer to pages that the row replaces.
    browser.takePages(taken);
    EXPECT_FALSE(row->onToggledOn(&another));
    EXPECT_EQ(1u, another.pages.size());
    EXPECT_EQ(3, row->viewCount());
}

// The browser must give up every page the row drops, also while a search shows its own result pages:
// a page it kept would be used after the row destroyed it.
TEST_F(Rows, TilesRemovedFromTheEndTakeTheEmptiedPagesOutOfTheRealBrowser)
{
    auto* real = new qzManagerWidgetBrowser(top.frame, true, top.frame, wxID_ANY, wxPoint(10, 10), wxSize(620, 420));
    qzNavMenuItem* probe = makeRow(nullptr);
    probe->onToggledOn(real);
    const int capacity = capacityOf(probe);
    _qzPageSet taken;
    // The probe's page has to leave the browser before its row is destroyed. Left behind, it would
    // also keep the first case's pages from being shown.
    real->takePages(taken);
    probe->destroyItem();

    enum Removal { LAST_TILE, DELETE_ALL };
    struct Case { Removal removal; bool searching; int pagesLeft; };
    const std::vector<Case> cases = {
        {LAST_TILE, false, 2}, {DELETE_ALL, false, 1}, {LAST_TILE, true, 2}, {DELETE_ALL, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delete all " << (c.removal == DELETE_ALL) << " search " << c.searching);
        auto group = groupOf("rows-end-" + std::to_string(c.removal) + std::to_string(c.searching) + "-",
                             2 * capacity + 1);
        qzNavMenuItem* row = makeRow(group);
        row->onToggledOn(real);
        ASSERT_EQ(3, row->pageCount());
        ASSERT_EQ(3, real->displayedPageCount());
        if (c.searching)
            real->applyMatch(new qzPageItemMatchAnyStr(wxT("rows-end-")));
        std::vector<qzIView*> views;
        if (c.removal == DELETE_ALL)
            row->collectAllViews(views);
        else
            views.push_back(row->viewAt(-1)->getView());
        // One reference each keeps the views valid while their tiles are taken away; it is given
        // back right after the removal.
        for (qzIView* view : views)
            view->AddRef();
        removeViewsFromItem(row, views, true);
        for (qzIView* view : views)
            view->Release();
        EXPECT_EQ(c.pagesLeft, row->pageCount());
        if (c.searching) {
            // During a search the browser displays its result pages, so the row's pages are
            // checked through isPageAt(). Clearing the search brings them back for the comparison
            // below.
            EXPECT_TRUE(real->isPageAt(row->pageAt(-1), -1));
            real->clearMatch();
        }
        ASSERT_EQ(row->pageCount(), real->displayedPageCount());
        for (int p = 0; p < row->pageCount(); ++p)
            EXPECT_EQ(static_cast<qzILayoutListItem*>(row->pageAt(p)), real->listPageAt(p)) << p;
        // Loading visits the pages the browser holds, so a page the row had dropped but the
        // browser had kept would be touched here.
        real->loadPendingThumbnails();
        // Again the pages leave the browser before their row is destroyed, so the next case starts
        // with an empty one.
        real->takePages(taken);
        row->destroyItem();
    }
    real->Destroy();
}

// A tile destroyed during the build must leave the row's tile list too.
TEST_F(Rows, ATileWithoutSizeIsLeftOutOfThePagesAndTheTileList)
{
    class ZeroSizedRow : public qzNavMenuItem
    {
    public:
        using qzNavMenuItem::qzNavMenuItem;
        int made = 0;
        qzIPageItemView* createItemView(qzIPageView* page, bool show) override
        {
            // The base class makes a normal tile, and only the second one then loses its size. The
            // build is otherwise the one every row goes through.
            qzIPageItemView* tile = qzNavMenuItem::createItemView(page, show);
            if (++made == 2)
                tile->getWindow()->SetSize(wxSize(0, 0));
            return tile;
        }
    };
    auto group = groupOf("rows-zero-", 3);
    auto* row = new ZeroSizedRow(top.frame, true, top.frame, wxID_ANY, wxNullBitmap, wxPoint(0, 440),
                                 wxSize(150, 22));
    group->AddRef();
    row->setGroup(group);
    row->onToggledOn(&browser);
    // All three tiles were made, so the build does not stop at the one without size: the third
    // still reaches the page.
    EXPECT_EQ(3, row->made);
    EXPECT_EQ(2, row->viewCount());
    EXPECT_EQ(2, row->pageAt(0)->viewCount());
    // Equal counts alone could hide a wrong entry, so the row's list and the page are compared
    // tile by tile.
    for (int i = 0; i < row->viewCount(); ++i)
        EXPECT_EQ(row->viewAt(i), row->pageAt(0)->viewAt(i));
}

TEST_F(Rows, RenamingWritesAChangedNameAndRefusesSystemGroups)
{
    auto group = groupOf("rows-rename-", 0);
    qzNavMenuItem* row = makeRow(group);
    EXPECT_EQ(wxT("rows-rename-"), row->getLabelText());

    struct Case { const wchar_t* typed; const char* stored; };
    // The first case confirms the name unchanged, the second has characters outside ASCII and a
    // space, and the third is empty, which is accepted and stored as it is.
    const std::vector<Case> cases = {{L"rows-rename-", "rows-rename-"}, {L"收藏夹 新", "收藏夹 新"}, {L"", ""}};
    for (const Case& c : cases) {
        row->beginRename();
        qzTextCtrl* box = nullptr;
        // The last match is kept: a hidden box from an earlier round may still be among the
        // children, ahead of the new one.
        for (wxWindow* child : row->GetChildren())
            if (auto* candidate = dynamic_cast<qzTextCtrl*>(child))
                box = candidate;
        ASSERT_TRUE(box);
        EXPECT_EQ(row->getLabelText(), box->getTextCtrl()->GetValue());
        box->getTextCtrl()->SetValue(c.typed);
        // The handler is called directly with an event made by hand, so the test does not depend
        // on the window system giving or taking the focus.
        wxFocusEvent lost(wxEVT_KILL_FOCUS, box->getTextCtrl()->GetId());
        row->onRenameEnd(lost);
        EXPECT_FALSE(box->IsShown());
        EXPECT_EQ(wxString(c.typed), row->getLabelText());
        // What another program's library reads.
        qzLibrary other;
        ASSERT_TRUE(other.initialize(ELR_HOST));
        std::vector<qzIGroup*> groups;
        other.getAllWidgetGrps(groups, false);
        bool found = false;
        for (qzIGroup* g : groups) {
            if (g->getDatabaseID() == group->getDatabaseID()) {
                EXPECT_EQ(c.stored, g->getName().str());
                found = true;
            }
            // getAllWidgetGrps() hands out a reference with each group, so all of them are
            // released, not just the one looked for.
            g->Release();
        }
        // Without this check a group missing from the list would pass unnoticed, as the comparison
        // in the loop would never run.
        EXPECT_TRUE(found);
    }

    for (EnumSystemWidgetGroupType type : {ESWGT_FAVORITES, ESWGT_DESKTOP}) {
        AutoCleanComInterface<qzIGroup> system(library().getSystemWidgetGroup(type));
        qzNavMenuItem* systemRow = makeRow(system);
        const std::string before = system->getName().str();
        // Both ways in are tried, the direct call and the F2 key. Neither may open a text box or
        // alter the name.
        systemRow->beginRename();
        for (wxWindow* child : systemRow->GetChildren())
            EXPECT_FALSE(dynamic_cast<qzTextCtrl*>(child)) << type;
        wxKeyEvent f2(wxEVT_KEY_UP);
        f2.m_keyCode = WXK_F2;
        systemRow->GetEventHandler()->ProcessEvent(f2);
        EXPECT_EQ(before, system->getName().str());
    }
}

// Pixels of the band of rows y0..y1 of the row painted in the drag feedback's cyan.
int cyanPixels(qzBmpBlendWindow* top, qzNavMenuItem* row, int y0, int y1)
{
    // The pixels come from the top window's own paint buffer and not from the screen. The row is a
    // direct child of that window, so its rectangle can be used on the picture as it is.
    _paintBufferData record;
    top->getPaintBuffer(record);
    const wxImage picture = record.bufferBitmap->ConvertToImage();
    const wxRect rect = row->GetRect();
    int count = 0;
    // Both ends of the band are included: 0 to 2 covers three pixel rows.
    for (int y = rect.y + y0; y <= rect.y + y1; ++y)
        for (int x = rect.x + 4; x < rect.GetRight() - 4; ++x)  // the frame's sides left out
            if (picture.GetRed(x, y) < 80 && picture.GetGreen(x, y) > 200 && picture.GetBlue(x, y) > 200)
                ++count;
    return count;
}

TEST_F(Rows, TheDragFrameAndTheDropLineArePaintedEachOnItsOwn)
{
    auto* row = new qzNavMenuItem(top.frame, true, top.frame, wxID_ANY, wxNullBitmap, wxPoint(0, 0), wxSize(150, 22));
    struct Case { bool frame; bool line; };
    // The last case switches both off after both were on, which shows that the feedback disappears
    // again. The two in the middle show that neither mark brings the other along.
    for (const Case& c : std::vector<Case>{{false, false}, {true, false}, {false, true}, {true, true}, {false, false}}) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " line " << c.line);
        // True is expected also where the state stays as it was, as with the line in the first two
        // cases, so the result does not report a change.
        EXPECT_TRUE(row->setDragging(c.frame));
        EXPECT_TRUE(row->setDropHighlight(c.line));
        EXPECT_EQ(c.frame, row->isDragging());
        EXPECT_EQ(c.line, row->isDropHighlight());
        // The test's frame paints no background of its own: what the row painted before is cleared first.
        _paintBufferData record;
        top.frame->getPaintBuffer(record);
        clearToTransparent(*record.bufferBitmap, wxRegion(row->GetRect()));
        // The region is marked and then flushed at once, so that the row is painted before its
        // pixels are read.
        top.frame->delayRefresh(wxRegion(row->GetRect()));
        top.frame->flushDelayRefresh();
        // The frame's top edge lies on the second pixel row, the line four rows above the bottom.
        EXPECT_EQ(c.frame, cyanPixels(top.frame, row, 0, 2) > 0);
        // In a row 22 high the line lies at 18, and the band 17 to 19 allows one pixel on either
        // side. It must stay clear of the frame's bottom edge, or the case with the frame alone
        // would count cyan here.
        EXPECT_EQ(c.line, cyanPixels(top.frame, row, 22 - 5, 22 - 3) > 0);
    }
}

TEST_F(Rows, AClickAsksTheListToActivateTheRowEvenWhenActive)
{
    qzNavMenuItem* row = makeRow(nullptr);
    int activations = 0;
    top.frame->Bind(qzEVT_LIST_ITEM_ACTIVATED, [&](qzListEvent& event) {
        EXPECT_EQ(static_cast<qzILayoutListItem*>(row), event.getItem());
        ++activations;
    });
    // The row is already selected before the first click, so a row that ignored clicks in that
    // state would report no activation at all.
    row->setSelected(true);
    for (int i = 0; i < 2; ++i) {
        wxCommandEvent click(wxEVT_BUTTON, row->GetId());
        // An event made by hand carries no sender, so the row is set as the one clicked.
        click.SetEventObject(row);
        row->GetEventHandler()->ProcessEvent(click);
    }
    EXPECT_EQ(2, activations);
    EXPECT_TRUE(row->isSelected());
}

}  // namespace
