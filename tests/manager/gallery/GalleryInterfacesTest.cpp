// The gallery's shared declarations build together, and the one piece of logic they carry, the
// page set's clearing, destroys pages only when asked.
#include "manager/app/MyApp.h"
#include "manager/dialogs/qzAddToFolderWindow.h"
#include "manager/gallery/qzBrowserControlBtOption.h"
#include "manager/gallery/qzDnDGroupDropTarget.h"
#include "manager/gallery/qzDnDNavMenuScrollBtDropTarget.h"
#include "manager/gallery/qzGroupDataSource.h"
#include "manager/gallery/model/qzIBrowserControlBtOption.h"
#include "manager/gallery/model/qzIBrowserPageControl.h"
#include "manager/gallery/model/qzIDnDViewMenuItem.h"
#include "manager/gallery/model/qzIManagerBrowser.h"
#include "manager/gallery/model/qzINavMenu.h"
#include "manager/gallery/model/qzINavMenuItem.h"
#include "manager/gallery/model/qzINavMenuItemMemoryCleanup.h"
#include "manager/gallery/model/qzINavMenuMemCleanup.h"
#include "manager/gallery/model/qzIPageItemMatch.h"
#include "manager/gallery/model/qzIPageItemView.h"
#include "manager/gallery/model/qzIPageMemoryCleanup.h"
#include "manager/gallery/model/qzIPageView.h"
#include "manager/dialogs/qzISelectGroupTask.h"
#include "manager/gallery/model/qzIToggleGrpButtonClickAction.h"
#include "manager/gallery/qzMWCategorySelectionList.h"
#include "manager/gallery/qzManagerCaption.h"
#include "manager/gallery/qzManagerWindow.h"
#include "manager/gallery/qzNavMenuItem.h"
#include "manager/gallery/qzNavMenuToolbar.h"
#include "manager/gallery/model/qzPageItemMatchAnyStr.h"
#include "manager/gallery/model/qzPageItemMatchSelected.h"
#include "manager/gallery/model/qzPageSet.h"
#include "manager/gallery/qzRecommandMenuItem.h"
#include "manager/gallery/qzRecommandWidgetView.h"
#include "manager/gallery/qzSearchMenuItem.h"
#include "manager/gallery/qzSearchTagView.h"
#include "manager/gallery/qzSearchWidgetPageView.h"
#include "manager/gallery/qzSingleWidgetView.h"
#include "manager/gallery/model/qzTileBook.h"
#include "manager/data/qzWidgetClosedEvent.h"
#include "manager/gallery/qzWidgetPageView.h"
#include "manager/gallery/qzWidgetViewToolbar.h"
#include <gtest/gtest.h>

namespace {

// Its layout is the drag format's, which peers of the drop read byte by byte.
static_assert(sizeof(_qzGroupDnDData) == 24, "the group drag record is 24 bytes");

// A page that only counts how often it was destroyed.
class CountedPage : public qzILayoutListItem
{
public:
    // The counter is held by reference, so it must outlive the page. Several pages may share one
    // counter, which then holds the sum of their destructions.
    explicit CountedPage(int& destroyed) : m_destroyed(destroyed) {}
    wxPoint getPosition() override { return wxPoint(); }
    wxSize getSize() override { return wxSize(); }
    bool moveTo(const wxPoint&, HDWP) override { return true; }
    wxWindow* getWindow() override { return nullptr; }
    qzITransObject* getTransObject() override { return nullptr; }
    void enableItem(bool) override {}
    // Counts but frees nothing, so a page can live on the test's stack and the set may "destroy"
    // it without ending its lifetime.
    void destroyItem() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

TEST(GalleryPageSet, ClearingForgetsThePagesAndDestroysThemOnlyWhenAsked)
{
    struct Case {
        bool destroyPages;
        // Two and not three when destruction is asked for: the list has three entries, but one of
        // them is null.
        int destroyedAfter;
    } cases[] = {{false, 0}, {true, 2}};
    for (const Case& c : cases) {
        // Counter and pages are made anew for each case, so the count of one case cannot leak into
        // the next.
        int destroyed = 0;
        CountedPage first(destroyed), second(destroyed);
        _qzPageSet set;
        // The null entry stands between the two pages on purpose. Clearing with destruction must
        // not call through it, and must still go on to the page behind it: stopping there would
        // leave the count at 1.
        set.pages = {&first, nullptr, &second};
        // Starts away from 0, so that the check below proves a reset and not merely an untouched
        // default.
        set.scrollOffset = -1240;

        set.clear(c.destroyPages);

        EXPECT_TRUE(set.pages.empty()) << "destroy " << c.destroyPages;
        EXPECT_EQ(0, set.scrollOffset) << "destroy " << c.destroyPages;
        // An exact count also catches a page destroyed twice, which would give 3 or more, and in
        // the first case any destruction nobody asked for.
        EXPECT_EQ(c.destroyedAfter, destroyed) << "destroy " << c.destroyPages;
    }
}

} // namespace
