// The gallery's shared declarations build together, and the one piece of logic they carry, the
// page set's clearing, destroys pages only when asked.
#include "manager/MyApp.h"
#include "manager/qzAddToFolderWindow.h"
#include "manager/qzBrowserControlBtOption.h"
#include "manager/qzDnDGroupDropTarget.h"
#include "manager/qzDnDNavMenuScrollBtDropTarget.h"
#include "manager/qzGroupDataSource.h"
#include "manager/qzIBrowserControlBtOption.h"
#include "manager/qzIBrowserPageControl.h"
#include "manager/qzIDnDViewMenuItem.h"
#include "manager/qzIManagerBrowser.h"
#include "manager/qzINavMenu.h"
#include "manager/qzINavMenuItem.h"
#include "manager/qzINavMenuItemMemoryCleanup.h"
#include "manager/qzINavMenuMemCleanup.h"
#include "manager/qzIPageItemMatch.h"
#include "manager/qzIPageItemView.h"
#include "manager/qzIPageMemoryCleanup.h"
#include "manager/qzIPageView.h"
#include "manager/qzISelectGroupTask.h"
#include "manager/qzIToggleGrpButtonClickAction.h"
#include "manager/qzMWCategorySelectionList.h"
#include "manager/qzManagerCaption.h"
#include "manager/qzManagerWindow.h"
#include "manager/qzNavMenuItem.h"
#include "manager/qzNavMenuToolbar.h"
#include "manager/qzPageItemMatchAnyStr.h"
#include "manager/qzPageItemMatchSelected.h"
#include "manager/qzPageSet.h"
#include "manager/qzRecommandMenuItem.h"
#include "manager/qzRecommandWidgetView.h"
#include "manager/qzSearchMenuItem.h"
#include "manager/qzSearchTagView.h"
#include "manager/qzSearchWidgetPageView.h"
#include "manager/qzSingleWidgetView.h"
#include "manager/qzTileBook.h"
#include "manager/qzWidgetClosedEvent.h"
#include "manager/qzWidgetPageView.h"
#include "manager/qzWidgetViewToolbar.h"
#include <gtest/gtest.h>

namespace {

// Its layout is the drag format's, which peers of the drop read byte by byte.
static_assert(sizeof(_qzGroupDnDData) == 24, "the group drag record is 24 bytes");

// A page that only counts how often it was destroyed.
class CountedPage : public qzILayoutListItem
{
public:
    explicit CountedPage(int& destroyed) : m_destroyed(destroyed) {}
    wxPoint getPosition() override { return wxPoint(); }
    wxSize getSize() override { return wxSize(); }
    bool moveTo(const wxPoint&, HDWP) override { return true; }
    wxWindow* getWindow() override { return nullptr; }
    qzITransObject* getTransObject() override { return nullptr; }
    void enableItem(bool) override {}
    void destroyItem() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

TEST(GalleryPageSet, ClearingForgetsThePagesAndDestroysThemOnlyWhenAsked)
{
    struct Case {
        bool destroyPages;
        int destroyedAfter;
    } cases[] = {{false, 0}, {true, 2}};
    for (const Case& c : cases) {
        int destroyed = 0;
        CountedPage first(destroyed), second(destroyed);
        _qzPageSet set;
        set.pages = {&first, nullptr, &second};
        set.scrollOffset = -1240;

        set.clear(c.destroyPages);

        EXPECT_TRUE(set.pages.empty()) << "destroy " << c.destroyPages;
        EXPECT_EQ(0, set.scrollOffset) << "destroy " << c.destroyPages;
        EXPECT_EQ(c.destroyedAfter, destroyed) << "destroy " << c.destroyPages;
    }
}

} // namespace
