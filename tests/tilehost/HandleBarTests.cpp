// The handle bar, the resize grips and the widget window's rules for showing them, on real windows of
// this process with the built skin.
#include "BrowserTestSupport.h"

#include "tilehost/CEmbedImageButton.h"
#include "tilehost/CEmbedWebWidgetHandle.h"
#include "tilehost/CEmbedWebWidgetSizeBtn.h"
#include "tilehost/HostSkin.h"
#include "tilehost/qzIWidgetResize.h"
#include "tilehost/qzWebWidgetBrowser.h"

#include "share/GlobalPath.h"

#include "tests/support/WaitFor.h"

#include <string>
#include <vector>

namespace {

// Exercises the image button, the handle bar, the grips and the widget window's show, hide and
// move rules by calling their message handlers directly and then checking return values, window
// rectangles and recorded calls. The bar tests share one fixture that puts up a real web widget
// and takes the bar from it. A click on the page and then a hover brings the bar up, so tests that
// need it visible begin with that pair. Windows are moved for real, and the message queue is
// pumped where the followers catch up later.
TEST(ImageButton, AClickIsAReleaseInsideTheButtonThatWasPressedInsideIt)
{
    fillHostSkinPaths(hostSkin(), GlobalPath::getProgramFolder());
    const std::vector<std::wstring>& skin = hostSkin().handleBarImages;
    // The button is placed at 3,3 and is 16 wide, so it covers x from 3 up to 19: 5 falls inside
    // and 40 well outside.
    const POINT in{5, 5}, out{40, 40};
    struct Step
    {
        char action;  // m move, p press, r release
        POINT at;
        bool changed;
        int state;
    };
    // The steps show the states as 0 at rest, 1 under the mouse and 2 pressed. A release returns
    // true only after a press that began inside, which is why the third case ends with false
    // although the mouse is over the button.
    const struct
    {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"press, release inside", {{'m', in, true, 1}, {'p', in, true, 2}, {'r', in, true, 1}}},
        {"press inside, leave, release outside", {{'p', in, true, 2}, {'m', out, true, 0}, {'r', out, false, 0}}},
        {"press outside, release inside", {{'p', out, false, 0}, {'m', in, true, 1}, {'r', in, false, 1}}},
        {"hover twice", {{'m', in, true, 1}, {'m', in, false, 1}, {'m', out, true, 0}, {'m', out, false, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new button for each case, since the third one expects its first press, outside, to
        // report no change from state 0.
        CEmbedImageButton button(skin[1], skin[2], skin[3]);
        button.placeAt(3, 3);
        EXPECT_EQ(button.getRect().right - button.getRect().left, 16) << "the picture's own size";
        for (const Step& step : c.steps) {
            bool changed = step.action == 'm' ? button.onMouseMove(step.at)
                           : step.action == 'p' ? button.onPress(step.at)
                                                : button.onRelease(step.at);
            EXPECT_EQ(changed, step.changed) << step.action;
            EXPECT_EQ(button.getState(), step.state) << step.action;
        }
    }
}

// A web widget that counts its move brackets.
class CountingWeb : public qzWebWidgetBrowser
{
public:
    void beginMove() override
    {
        // Counted before the base class runs, and the base is still called, so the widget really
        // enters and leaves the move while the test counts.
        ++begun;
        qzWebWidgetBrowser::beginMove();
    }
    void endMove() override
    {
        ++ended;
        qzWebWidgetBrowser::endMove();
    }
    int begun = 0, ended = 0;
};

class HandleBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillHostSkinPaths(hostSkin(), GlobalPath::getProgramFolder());
        // The widget covers 400,300 to 600,450. The cursor is parked far from it because the hide
        // countdown needs the mouse to be away.
        SetCursorPos(0, 0);
        window = new CountingWeb();
        ASSERT_TRUE(window->create(nullptr, WS_EX_LAYERED | WS_EX_TOOLWINDOW, WS_POPUP, L"WebWidgetBrowser", 400, 300,
                                   200, 150));
        window->show(true);
        // The fixture loads no page, so the state that follows a finished load is set by hand.
        window->setLoadState(qzWidgetBrowser::PageShown);
        // The bar belongs to the window: the fixture only borrows the pointer, and TearDown
        // destroys the window alone.
        bar = window->getHandle();
        ASSERT_TRUE(bar);
    }
    void TearDown() override { window->Destroy(); }

    // A click on the page, as the page's window sees it, then the activation that follows it.
    void clickPage()
    {
        window->onIEServerMessage(window->GetHwnd(), WM_LBUTTONUP, 0, 0);
        window->OnNcActivate(1, 0);
    }
    // The condition is never true, so this dispatches messages for the full 200 ms; it is a fixed
    // wait that cannot end early.
    void pump() { qztest::waitForPumping([] { return false; }, 200); }
    POINT barPlace() const
    {
        const RECT r = bar->GetScreenRect();
        return POINT{r.left, r.top};
    }

    CountingWeb* window = nullptr;
    CEmbedWebWidgetHandle* bar = nullptr;
};

TEST_F(HandleBarTest, AClickThenAHoverShowsTheBarBesideTheWidgetWithTheGrips)
{
    // The screen point 450,350 lies inside the widget, so the answer comes from the interaction
    // state and not from a miss.
    EXPECT_EQ(window->onIEServerMessage(window->GetHwnd(), WM_NCHITTEST, 0, MAKELPARAM(450, 350)), HTCAPTION)
        << "not interactive: the page is a grip that moves the widget";
    window->onIEServerMessage(window->GetHwnd(), WM_MOUSEMOVE, 0, 0);
    EXPECT_FALSE(window->isHandleShown()) << "a hover alone shows nothing";

    clickPage();
    EXPECT_TRUE(window->isInteractive());
    window->onIEServerMessage(window->GetHwnd(), WM_MOUSEMOVE, 0, 0);
    ASSERT_TRUE(window->isHandleShown());
    // The grips touch the widget only at its corners: the top left one ends at 400,300 and the
    // bottom right one starts at 600,450.
    const RECT widget = window->GetScreenRect();
    EXPECT_EQ(barPlace().x, widget.right + CEmbedWebWidgetHandle::BarGap);
    EXPECT_EQ(barPlace().y, widget.top);
    const RECT topLeft = window->getTopLeftGrip()->GetScreenRect();
    const RECT bottomRight = window->getBottomRightGrip()->GetScreenRect();
    EXPECT_TRUE(window->getTopLeftGrip()->IsVisible());
    EXPECT_EQ(topLeft.right, widget.left);
    EXPECT_EQ(topLeft.bottom, widget.top);
    EXPECT_EQ(bottomRight.left, widget.right);
    EXPECT_EQ(bottomRight.top, widget.bottom);

    // The widget moves by any means: bar and grips follow.
    SetWindowPos(window->GetHwnd(), nullptr, 250, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The followers are read after pumping. The widget now spans 250 to 450 across, so the bar
    // stands at 450 plus the gap and the bottom right grip starts at 450.
    pump();
    EXPECT_EQ(barPlace().x, 250 + 200 + CEmbedWebWidgetHandle::BarGap);
    EXPECT_EQ(barPlace().y, 200);
    EXPECT_EQ(window->getBottomRightGrip()->GetScreenRect().left, 450);
}

TEST_F(HandleBarTest, AfterAWidgetWasDraggedByItsPageTheFirstHoverShowsNoBar)
{
    // A press on the page of a widget that is not interactive starts a move (HTNOWHERE here, so the
    // system's move loop does not run in the test), the widget moves, the button comes up.
    const HWND page = window->GetHwnd();
    EXPECT_EQ(window->onIEServerMessage(page, WM_NCLBUTTONDOWN, HTNOWHERE, 0), 0);
    EXPECT_EQ(window->begun, 1);
    SetWindowPos(page, nullptr, 320, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    window->onIEServerMessage(page, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(window->ended, 1);
    // The same activation that completes a click in clickPage. Here the button release ended a
    // move, so the pair must not make the widget interactive.
    window->OnNcActivate(1, 0);
    window->onIEServerMessage(page, WM_MOUSEMOVE, 0, 0);
    EXPECT_FALSE(window->isHandleShown()) << "the first hover after the drag hides the bar";
    EXPECT_FALSE(window->isInteractive());
    window->onIEServerMessage(page, WM_MOUSEMOVE, 0, 0);
    EXPECT_FALSE(window->isHandleShown()) << "a further click is needed";
    clickPage();
    window->onIEServerMessage(page, WM_MOUSEMOVE, 0, 0);
    EXPECT_TRUE(window->isHandleShown());
}

TEST_F(HandleBarTest, TwoSecondsWithTheMouseAwayHideTheBarAndEndTheInteraction)
{
    clickPage();
    window->onIEServerMessage(window->GetHwnd(), WM_MOUSEMOVE, 0, 0);
    ASSERT_TRUE(window->isHandleShown());
    // The timer handler is called by hand, so no real seconds pass. One tick short of HideTicks
    // must leave the bar up, and the next one hides it, which pins the exact count.
    for (int i = 0; i < qzWidgetBrowser::HideTicks - 1; ++i)
        window->OnTimer(CBaseWnd::TimerId, 0);
    EXPECT_TRUE(window->isHandleShown());
    window->OnTimer(CBaseWnd::TimerId, 0);
    EXPECT_FALSE(window->isHandleShown());
    EXPECT_FALSE(window->getBottomRightGrip()->IsVisible());
    EXPECT_FALSE(window->isInteractive()) << "a further click is needed";
}

TEST_F(HandleBarTest, DraggingTheBarMovesTheWidgetAndBracketsTheMoveOnce)
{
    clickPage();
    window->onIEServerMessage(window->GetHwnd(), WM_MOUSEMOVE, 0, 0);
    ASSERT_TRUE(window->isHandleShown());
    bar->OnNcLButtonDown(HTCAPTION, 0);
    EXPECT_EQ(window->begun, 1);
    // The system's move loop moves the bar; the button is already up here, so the drag ends with it.
    SetWindowPos(bar->GetHwnd(), nullptr, 700, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Read without pumping: the widget has to follow within the SetWindowPos call on the bar. Its
    // left edge is the bar's place worked backwards, 700 less the gap and the widget's width of
    // 200.
    const RECT widget = window->GetScreenRect();
    EXPECT_EQ(widget.left, 700 - 200 - CEmbedWebWidgetHandle::BarGap);
    EXPECT_EQ(widget.top, 120);
    bar->OnNcLButtonUp(HTCAPTION, 0);
    // The release and the timer can both notice the end of a drag. Calling both checks that the
    // second finds nothing left to end.
    bar->OnTimer(CBaseWnd::TimerId, 0);
    EXPECT_EQ(window->ended, 1) << "whichever end comes first, it ends the drag once";
    // Moving the widget makes it place its bar again. That place is the widget's right edge plus
    // the gap, which is 700 once more, so the two windows do not push each other along.
    pump();
    EXPECT_EQ(barPlace().x, 700) << "the widget's own move finds the bar in place";
}

// Records what a grip asks of its widget.
class RecordingResize : public qzIWidgetResize
{
public:
    // Only the storing calls are counted; a call with false leaves the count alone.
    void storeScroll(bool store, int*) override { stores += store ? 1 : 0; }
    void resizeTopLeft(int dx, int dy) override { steps.push_back("tl " + std::to_string(dx) + "," + std::to_string(dy)); }
    void resizeBottomRight(int dx, int dy) override
    {
        steps.push_back("br " + std::to_string(dx) + "," + std::to_string(dy));
    }
    int stores = 0;
    std::vector<std::string> steps;
};

// A bar whose menu a test opens as the code button does.
class MenuBar : public CEmbedWebWidgetHandle
{
public:
    using CEmbedWebWidgetHandle::CEmbedWebWidgetHandle;
    void clickCodeButton() { OnButtonClicked(CodeButton); }
};

// Globals, because the timer callback that fills in the second one has no parameter for the test's
// own data.
HWND g_menuBar = nullptr;
HWND g_foregroundInMenu = nullptr;
void CALLBACK closeOpenMenu(HWND, UINT, UINT_PTR, DWORD)
{
    // Runs while the menu is open. The foreground window is noted before EndMenu, since closing
    // the menu could change it.
    g_foregroundInMenu = GetForegroundWindow();
    EndMenu();
}

TEST_F(HandleBarTest, TheMenuOpensWithTheBarInFrontAndLeavesAMessageForTheNextOne)
{
    auto* menuBar = new MenuBar(window, window);
    ASSERT_TRUE(menuBar->Create(100, 100));
    menuBar->ShowHandle(true);
    g_menuBar = menuBar->GetHwnd();
    g_foregroundInMenu = nullptr;
    // Empties the bar's queue first, so that a WM_NULL found later can only have been posted while
    // the menu was opened and closed.
    MSG pending;
    while (PeekMessageW(&pending, g_menuBar, 0, 0, PM_REMOVE)) {
    }
    // An open menu runs its own message loop, so the click below does not return until the menu
    // closes. The timer has no window and is dispatched by that loop; without it the test would
    // hang. It repeats, hence the KillTimer.
    const UINT_PTR timer = SetTimer(nullptr, 0, 300, &closeOpenMenu);
    menuBar->clickCodeButton();
    KillTimer(nullptr, timer);
    EXPECT_EQ(g_foregroundInMenu, g_menuBar) << "a menu closes on a click elsewhere only when its owner is in front";
    bool nullPosted = false;
    while (PeekMessageW(&pending, g_menuBar, 0, 0, PM_REMOVE))
        nullPosted = nullPosted || pending.message == WM_NULL;
    EXPECT_TRUE(nullPosted);
    menuBar->Destroy();
}

TEST(ResizeGrip, EachMouseMoveSendsTheMovementSinceThePreviousOne)
{
    fillHostSkinPaths(hostSkin(), GlobalPath::getProgramFolder());
    for (int mode : {CEmbedWebWidgetSizeBtn::TopLeft, CEmbedWebWidgetSizeBtn::BottomRight}) {
        SCOPED_TRACE(mode);
        RecordingResize widget;
        auto* grip = new CEmbedWebWidgetSizeBtn(&widget, mode);
        ASSERT_TRUE(grip->Create(nullptr, 0, 0));
        EXPECT_EQ(grip->GetSize().cx, 12) << "the grip picture's size";
        grip->ShowAt(true, 100, 100);
        const char* name = mode == CEmbedWebWidgetSizeBtn::TopLeft ? "tl " : "br ";
        // Cursor and message point are moved together, so the step is the same by either: 105,105
        // to 115,108 on screen and 5,5 to 15,8 in the grip both give 10,3.
        SetCursorPos(105, 105);
        grip->OnLButtonDown(0, MAKELPARAM(5, 5));
        EXPECT_EQ(widget.stores, 1) << "the page's scroll is noted when the drag starts";
        SetCursorPos(115, 108);
        grip->OnMouseMove(MK_LBUTTON, MAKELPARAM(15, 8));
        // The same point again must give 0,0. A grip that measured from the start of the drag
        // would report 10,3 a second time.
        grip->OnMouseMove(MK_LBUTTON, MAKELPARAM(15, 8));
        grip->OnLButtonUp(0, MAKELPARAM(15, 8));
        SetCursorPos(130, 130);
        grip->OnMouseMove(0, MAKELPARAM(30, 30));
        EXPECT_EQ(widget.steps, (std::vector<std::string>{std::string(name) + "10,3", std::string(name) + "0,0"}))
            << "nothing after the release";
        grip->Destroy();
    }
}

}  // namespace
