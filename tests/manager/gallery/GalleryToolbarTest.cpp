// The tile toolbar: the buttons a group allows, their place, the two-step slide driven by its ticks, and
// the show, hide and code buttons against the library and a desktop program that is attached or not.
#include "GalleryTestSupport.h"
#include "manager/gallery/qzSingleWidgetView.h"
#include "manager/data/qzWidgetClosedEvent.h"
#include "manager/gallery/qzWidgetViewToolbar.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzIView.h"
#include "share/qzIViewVector.h"
#include "share/qzObjectIns.h"
#include "share/qzShareConstants.h"
#include "tests/support/WaitFor.h"
#include "toolkit/qzStaticBitmap.h"
#include <algorithm>
#include <wx/msw/wrapwin.h>
#include <wx/utils.h>

using namespace gallerytest;

namespace {

// The one real cursor onto the middle of the window, or far from every test window.
void cursorOnto(wxWindow* window)
{
    const wxPoint at = window->GetScreenRect().GetPosition() + window->GetSize() / 2;
    ::SetCursorPos(at.x, at.y);
    EXPECT_TRUE(qztest::waitForPumping([&] { return wxGetMousePosition() == at; }, 5000)) << "the cursor did not move";
}

void cursorAway()
{
    ::SetCursorPos(1000, 700);
    EXPECT_TRUE(qztest::waitForPumping([] { return wxGetMousePosition() == wxPoint(1000, 700); }, 5000));
}

void sendMouse(wxWindow* window, wxEventType type)
{
    wxMouseEvent event(type);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

class Toolbar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cursorAway();
        wxTheApp->Bind(qzEVT_WIDGET_CLOSED, &Toolbar::onClosed, this);
    }
    void TearDown() override
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Unbind(qzEVT_WIDGET_CLOSED, &Toolbar::onClosed, this);
        for (qzIView* view : closed)
            view->Release();
    }
    void onClosed(wxCommandEvent& event) { closed.push_back(static_cast<qzIView*>(event.GetClientData())); }

    qzSingleWidgetView* makeTile(qzIView* view)
    {
        auto* tile = new qzSingleWidgetView(top.panel, true, top.panel, wxID_ANY, wxPoint(10, 10), wxSize(84, 99),
                                            0, wxT("qzSingleWidgetView"),
                                            ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR, true);
        tile->attachView(view);
        return tile;
    }
    // A tile of a user group's view: group toolbar mask 5 (show, code).
    qzSingleWidgetView* userGroupTile(const std::string& name)
    {
        widget = makeWidget(name);
        group = makeGroup("toolbar-" + name, {widget.get()});
        return makeTile(group->findView(widget.get()));
    }
    void click(wxWindow* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

    TopWindow top;
    AutoCleanComInterface<qzEmbedWidget> widget;
    AutoCleanComInterface<qzIGroup> group;
    std::vector<qzIView*> closed;
};

TEST_F(Toolbar, TheGroupChoosesTheButtonsAndAWiderBarCentresThem)
{
    qzSingleWidgetView* tile = userGroupTile("buttons");
    tile->showToolbar(false);
    qzWidgetViewToolbar* bar = tile->getToolbar();
    ASSERT_TRUE(bar);
    const int mask = group->getViewToolbarMask();
    for (int bit : {qzWidgetViewToolbar::BUTTON_SHOW, qzWidgetViewToolbar::BUTTON_HIDE,
                    qzWidgetViewToolbar::BUTTON_CODE})
        EXPECT_EQ((mask & bit) != 0, bar->getButton(bit)->IsShown()) << bit;

    AutoCleanComInterface<qzIGroup> desktop(library().getSystemWidgetGroup(ESWGT_DESKTOP));
    EXPECT_NE(0, desktop->getViewToolbarMask() & qzWidgetViewToolbar::BUTTON_HIDE);
    EXPECT_EQ(0, desktop->getViewToolbarMask() & qzWidgetViewToolbar::BUTTON_SHOW);

    const int codeX = bar->getButton(qzWidgetViewToolbar::BUTTON_CODE)->GetPosition().x;
    bar->SetSize(103, qzWidgetViewToolbar::kHeight);
    EXPECT_EQ(codeX + 10, bar->getButton(qzWidgetViewToolbar::BUTTON_CODE)->GetPosition().x);
    EXPECT_EQ(15 + 10, bar->getButton(qzWidgetViewToolbar::BUTTON_SHOW)->GetPosition().x);
}

TEST_F(Toolbar, TheBarSlidesInTwoTicksAndFollowsThePointer)
{
    qzSingleWidgetView* tile = userGroupTile("slide");
    cursorOnto(tile->getThumbnailControl());
    tile->showToolbar(true);
    qzWidgetViewToolbar* bar = tile->getToolbar();
    // A new bar counts as hidden: the first show goes straight to the second step.
    EXPECT_EQ(qzWidgetViewToolbar::STATE_SHOWN, bar->getState());
    bar->onAnimationTick();
    EXPECT_TRUE(bar->IsShown());
    EXPECT_FALSE(bar->isShapeUsed());
    EXPECT_EQ(tile->getThumbnailRect().GetPosition(), bar->GetScreenPosition());

    // A hide request that finds the pointer over the bar is dropped, and so are those after it.
    cursorOnto(bar);
    bar->Show(false);
    EXPECT_EQ(qzWidgetViewToolbar::STATE_HIDE_FIRST, bar->getState());
    bar->onAnimationTick();
    EXPECT_TRUE(bar->IsShown());
    bar->Show(false);
    EXPECT_EQ(qzWidgetViewToolbar::STATE_HIDE_FIRST, bar->getState());

    // The next show slides: the lower half below the thumbnail first, then all of it.
    bar->Show(true);
    EXPECT_EQ(qzWidgetViewToolbar::STATE_SHOW_FIRST, bar->getState());
    bar->onAnimationTick();
    EXPECT_TRUE(bar->isShapeUsed());
    EXPECT_EQ(tile->getThumbnailRect().y - qzWidgetViewToolbar::kHeight / 2, bar->GetScreenPosition().y);
    bar->onAnimationTick();
    EXPECT_EQ(qzWidgetViewToolbar::STATE_SHOWN, bar->getState());
    EXPECT_FALSE(bar->isShapeUsed());

    // Leaving the bar for a place off the thumbnail: the leave watch sends it away in two steps.
    bar->setLeaveWatch(true);
    cursorAway();
    bar->onLeaveWatchTick();
    bar->onAnimationTick();
    EXPECT_EQ(qzWidgetViewToolbar::STATE_HIDDEN, bar->getState());
    EXPECT_TRUE(bar->isShapeUsed());
    bar->onAnimationTick();
    EXPECT_FALSE(bar->IsShown());
    EXPECT_FALSE(bar->isShapeUsed());
}

TEST_F(Toolbar, APointerThatLeftTheTileBeforeTheFirstStepKeepsTheBarHidden)
{
    qzSingleWidgetView* tile = userGroupTile("left");
    cursorOnto(tile->getThumbnailControl());
    tile->showToolbar(true);
    qzWidgetViewToolbar* bar = tile->getToolbar();
    bar->onAnimationTick();
    cursorOnto(bar);
    bar->Show(false);
    bar->onAnimationTick();
    ASSERT_EQ(qzWidgetViewToolbar::STATE_HIDE_FIRST, bar->getState());

    cursorAway();
    bar->Show(true);
    bar->onAnimationTick();
    EXPECT_FALSE(bar->IsShown());
    EXPECT_EQ(qzWidgetViewToolbar::STATE_HIDDEN, bar->getState());
}

// The pointer that goes from the thumbnail onto the toolbar over it keeps the bar out and the thumbnail
// enlarged; one that goes anywhere else sends both back.
TEST_F(Toolbar, LeavingTheThumbnailForTheBarKeepsItAndForElsewhereSendsItAway)
{
    qzSingleWidgetView* tile = userGroupTile("hover");
    qzStaticBitmap* thumbnail = tile->getThumbnailControl();
    cursorOnto(thumbnail);
    sendMouse(thumbnail, wxEVT_ENTER_WINDOW);
    qzWidgetViewToolbar* bar = tile->getToolbar();
    ASSERT_TRUE(bar);
    bar->onAnimationTick();
    ASSERT_EQ(qzWidgetViewToolbar::STATE_SHOWN, bar->getState());
    EXPECT_TRUE(thumbnail->isEnlarged());

    cursorOnto(bar);
    sendMouse(thumbnail, wxEVT_LEAVE_WINDOW);
    bar->onAnimationTick();
    EXPECT_EQ(qzWidgetViewToolbar::STATE_SHOWN, bar->getState());
    EXPECT_TRUE(bar->IsShown());
    EXPECT_TRUE(thumbnail->isEnlarged());
    // The leave watch, started by that move, sends the bar away once the pointer leaves it too.
    cursorAway();
    bar->onLeaveWatchTick();
    EXPECT_EQ(qzWidgetViewToolbar::STATE_HIDE_FIRST, bar->getState());
    EXPECT_FALSE(thumbnail->isEnlarged());

    // Back onto the thumbnail, then off to a place that is neither.
    cursorOnto(thumbnail);
    sendMouse(thumbnail, wxEVT_ENTER_WINDOW);
    bar->onAnimationTick();
    bar->onAnimationTick();
    ASSERT_EQ(qzWidgetViewToolbar::STATE_SHOWN, bar->getState());
    cursorAway();
    sendMouse(thumbnail, wxEVT_LEAVE_WINDOW);
    EXPECT_EQ(qzWidgetViewToolbar::STATE_HIDE_FIRST, bar->getState());
    EXPECT_FALSE(thumbnail->isEnlarged());
}

// The show button asks the desktop program for a new instance through the library.
TEST_F(Toolbar, ShowPutsTheWidgetOnTheDesktopThroughTheLibrary)
{
    DesktopSide desktop;
    ASSERT_TRUE(desktop.attach());
    qzSingleWidgetView* tile = userGroupTile("shown");
    tile->showToolbar(false);
    click(tile->getToolbar()->getButton(qzWidgetViewToolbar::BUTTON_SHOW));
    EXPECT_TRUE(qztest::waitForPumping(
        [&] {
            desktop.library.dispatchCmdMsgs(true);
            return std::count(desktop.commands.begin(), desktop.commands.end(), QZCMD_SHOW_WIDGET) > 0;
        },
        20000));
}

TEST_F(Toolbar, HideClosesTheInstanceAndRemovesTheTileAtOnceOnlyWhenNoReportWillCome)
{
    struct Case { bool desktopAttached; bool alreadyHidden; bool tileRemovedAtOnce; };
    const std::vector<Case> cases = {
        {false, false, true}, {false, true, true}, {true, false, false}, {true, true, true}};
    // No desktop program of an earlier test is still attached.
    ASSERT_TRUE(qztest::waitForPumping(
        [] { return !library().getCommChannel() || !library().getCommChannel()->isConnected(); }, 20000));
    std::unique_ptr<DesktopSide> desktop;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attached " << c.desktopAttached << ", hidden " << c.alreadyHidden);
        if (c.desktopAttached && !desktop) {
            desktop.reset(new DesktopSide());
            ASSERT_TRUE(desktop->attach());
        }
        // An instance of a new widget on the desktop, placed as the desktop program would.
        widget = makeWidget("hidden" + std::to_string(c.desktopAttached) + std::to_string(c.alreadyHidden));
        DesktopSide placer;
        library().setShowWidgetCallbacks(&placer);
        const bool placed = widget->show(nullptr, false);
        AutoCleanComInterface<qzIGroup> desktopGroup(library().getSystemWidgetGroup(ESWGT_DESKTOP));
        desktopGroup->refresh();
        AutoCleanComInterface<qzIView> view(desktopGroup->findView(widget.get()));
        if (c.alreadyHidden && view && view->getObjectIns())
            view->getObjectIns()->setShown(false, true);
        library().setShowWidgetCallbacks(nullptr);
        ASSERT_TRUE(placed);
        ASSERT_TRUE(view && view->getObjectIns());
        EXPECT_EQ(!c.alreadyHidden, view->getObjectIns()->isShown());
        view->AddRef();
        qzSingleWidgetView* tile = makeTile(view.get());
        tile->showToolbar(false);

        closed.clear();
        click(tile->getToolbar()->getButton(qzWidgetViewToolbar::BUTTON_HIDE));
        wxTheApp->ProcessPendingEvents();
        EXPECT_FALSE(view->getObjectIns()->isShown());
        ASSERT_EQ(c.tileRemovedAtOnce ? 1u : 0u, closed.size());
        if (!closed.empty())
            EXPECT_EQ(view.get(), closed[0]);
        EXPECT_FALSE(tile->getToolbar()->IsShown());
        for (qzIView* gone : closed)
            gone->Release();
        closed.clear();
        tile->destroyItem();
    }
}

TEST_F(Toolbar, CodeOpensTheAddressDialogForAWebWidgetAndTheCodeDialogOtherwise)
{
    qzSingleWidgetView* embedTile = userGroupTile("code");
    embedTile->showToolbar(false);
    dialogTexts().clear();
    click(embedTile->getToolbar()->getButton(qzWidgetViewToolbar::BUTTON_CODE));
    ASSERT_EQ(1u, dialogTexts().size());
    EXPECT_NE(std::wstring::npos, dialogTexts()[0].find(L"<embed src=\"code\">"));

    auto web = makeWebWidget("site", "http://example.test/page");
    auto webGroup = makeGroup("toolbar-web", {web.get()});
    qzSingleWidgetView* webTile = makeTile(webGroup->findView(web.get()));
    webTile->showToolbar(false);
    dialogTexts().clear();
    click(webTile->getToolbar()->getButton(qzWidgetViewToolbar::BUTTON_CODE));
    ASSERT_EQ(1u, dialogTexts().size());
    // The address, then the description.
    EXPECT_EQ(0u, dialogTexts()[0].find(L"http://example.test/page <qzWeb>"));
}

}  // namespace
