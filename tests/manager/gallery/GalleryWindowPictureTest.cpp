// The main window's picture in its buffer, with the real group rows, pages and tiles over a library that holds
// widgets: what earlier paints left in the buffer (the waiting text a row paints while its tiles come in) must
// not show behind the tiles, and repaints give the very picture a first paint gives.
#include "manager/app/MyApp.h"
#include "manager/gallery/model/qzIManagerBrowser.h"
#include "manager/gallery/model/qzINavMenuItem.h"
#include "manager/gallery/model/qzIPageView.h"
#include "manager/gallery/qzMWCategorySelectionList.h"
#include "manager/gallery/qzManagerWindow.h"
#include "share/qzEmbedWidget.h"
#include "share/qzIGroup.h"
#include "share/qzIView.h"
#include "tests/manager/gallery/GalleryAppSupport.h"
#include "tests/support/WaitFor.h"
#include "toolkit/qzAlphaBuffer.h"
#include <gtest/gtest.h>
#include <wx/image.h>
#include <string>

namespace {

const char* const GroupName = "With tiles";

void addGroupWithWidgets(qzLibrary& library)
{
    AutoCleanComInterface<qzIGroup> group(library.createNewWidgetGroup());
    group->setName(GroupName);
    group->save(true);
    for (int i = 0; i < 3; ++i) {
        AutoCleanComInterface<qzEmbedWidget> widget(library.createNewEmbedWidget());
        widget->setName(("tile " + std::to_string(i)).c_str());
        widget->setEmbedCode("<b>tile</b>");
        widget->save(false);
        AutoCleanComInterface<qzIView> view(group->addWidget(widget.get()));
    }
}
::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new gallerytest::GalleryAppEnvironment(ELR_DESKTOP, addGroupWithWidgets));

void pump()
{
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    qztest::pumpMessages();
}

// The manager's own refresh: F5 released over the window.
void pressF5(wxWindow* window)
{
    wxKeyEvent released(wxEVT_KEY_UP);
    released.m_keyCode = WXK_F5;
    released.SetEventObject(window);
    wxGetApp().FilterEvent(released);
}

// Pixels of area where the two pictures differ in colour or opacity.
int differingPixels(const wxImage& a, const wxImage& b, const wxRect& area)
{
    int count = 0;
    for (int y = area.y; y <= area.GetBottom(); ++y)
        for (int x = area.x; x <= area.GetRight(); ++x)
            if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                a.GetBlue(x, y) != b.GetBlue(x, y) || a.GetAlpha(x, y) != b.GetAlpha(x, y))
                ++count;
    return count;
}

// Pixels of area clearly red, as the page texts are painted.
int redPixels(const wxImage& image, const wxRect& area)
{
    int count = 0;
    for (int y = area.y; y <= area.GetBottom(); ++y)
        for (int x = area.x; x <= area.GetRight(); ++x)
            if (image.GetRed(x, y) > image.GetGreen(x, y) + 80 && image.GetRed(x, y) > image.GetBlue(x, y) + 80)
                ++count;
    return count;
}

class GalleryWindowPicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wxGetApp().process(gallerytest::showManagerCommand());
        window = wxGetApp().getManagerWindow();
        ASSERT_TRUE(window);
        for (int i = 0; i < 5; ++i)
            pump();
    }
    void TearDown() override
    {
        gallerytest::destroyManagerWindow();
        for (int i = 0; i < 5; ++i)
            pump();
    }
    wxBitmap& buffer()
    {
        _paintBufferData record;
        window->getPaintBuffer(record);
        return *record.bufferBitmap;
    }
    wxImage picture() { return buffer().ConvertToImage(); }
    qzMWCategorySelectionList& menu() { return *dynamic_cast<qzMWCategorySelectionList*>(window->getNavMenu()); }
    int rowOf(const std::string& name)
    {
        for (int i = 0; i < menu().count(); ++i) {
            qzINavMenuItem* item = menu().itemAt(i);
            if (item && item->getGroup() && item->getGroup()->getName().str() == name)
                return i;
        }
        return -1;
    }
    // The row's thumbnails are read and every repaint asked for has reached the buffer.
    bool settled(qzINavMenuItem* row)
    {
        pump();
        for (int i = 0; i < row->pageCount(); ++i)
            if (row->pageAt(i)->hasPendingViews())
                return false;
        _paintBufferData record;
        window->getPaintBuffer(record);
        return !record.delayRegion || record.delayRegion->IsEmpty();
    }

    qzManagerWindow* window = nullptr;
};

TEST_F(GalleryWindowPicture, TheWaitingTextLeavesNoTraceBehindTheTilesNorAfterARefresh)
{
    const int index = rowOf(GroupName);
    ASSERT_GE(index, 0);
    qzINavMenuItem* row = menu().itemAt(index);
    const wxRect area = window->getBrowser()->getWindow()->GetRect();
    menu().activateItem(index, true);
    ASSERT_EQ(3, row->viewCount());
    // The row painted its waiting text at once, before any tile.
    ASSERT_GT(redPixels(picture(), area), 0);
    ASSERT_TRUE(qztest::waitFor([&] { return settled(row); }, 20000));
    const wxImage loaded = picture();
    EXPECT_EQ(0, redPixels(loaded, area));
    pressF5(window);
    const wxImage refreshed = picture();

    // What a paint of the same window gives over a buffer that held nothing there.
    clearToTransparent(buffer(), wxRegion(area));
    pressF5(window);
    const wxImage fresh = picture();
    EXPECT_EQ(0, differingPixels(loaded, fresh, area));
    EXPECT_EQ(0, differingPixels(refreshed, fresh, area));
}

}  // namespace
