/*
 * Drives qzAutoHideHelper against a real popup window and checks where that window ends up on the
 * screen. A test places the window, docks it by a simulated end of a move or by attachedEdge, and
 * then reads back the edge, the hidden state and the rectangle. Most messages go straight into
 * autoHideWndProcImp, so no message loop runs, and a fake slide jumps to its target at once.
 * Cursor and mouse button are replaced by overrides that live outside the fixture, which is why
 * TearDown has to undo them.
 */
#include "share/AutoCleanComInterface.h"
#include "share/ShareUiHelpers.h"
#include "share/qzAttachedWindowData.h"
#include "share/qzAutoHideHelper.h"
#include "share/qzLibrary.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A slide that arrives at once, recording what it was asked.
class InstantSlide : public qzIAutoHideMoving
{
public:
    HWND wnd = nullptr;
    POINT from = {0, 0}, to = {0, 0};
    int starts = 0;
    void setWindow(HWND w) override { wnd = w; }
    void initMovePoints(POINT f, POINT t) override
    {
        from = f;
        to = t;
    }
    void setDuration(int) override {}
    // Jumps straight to the point from initMovePoints, so setWindow and initMovePoints must both
    // come first. The move is complete on return, which is why isMoving can answer false.
    bool startMoving() override
    {
        ++starts;
        SetWindowPos(wnd, nullptr, to.x, to.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    }
    bool pauseMoving() override { return true; }
    bool resumeMoving() override { return true; }
    bool stopMoving() override { return true; }
    bool isPaused() override { return false; }
    bool isMoving() override { return false; }
    POINT getFromPoint() override { return from; }
    POINT getToPoint() override { return to; }
};

class AutoHideTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wnd = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"strip", WS_POPUP | WS_VISIBLE, 300, 300, 200, 100, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(wnd, nullptr);
        slide.setWindow(wnd);
        helper.reset(new qzAutoHideHelper(wnd, &slide));
        MONITORINFO info = {};
        info.cbSize = sizeof(info);
        GetMonitorInfoW(MonitorFromWindow(wnd, MONITOR_DEFAULTTOPRIMARY), &info);
        work = info.rcWork;
        // Pretends the button is up, so a real press on the test machine cannot keep the strip
        // shown.
        setMouseLeftButtonOverride(0);
    }
    void TearDown() override
    {
        // The helper goes first, while the window it was given still exists.
        helper.reset();
        DestroyWindow(wnd);
        setMouseLeftButtonOverride(-1);
        qzAutoHideHelper::setCursorPosForTest(nullptr);
    }
    // Other tests may run on the same display: the real cursor is never moved.
    void cursorAt(int x, int y)
    {
        POINT at = {x, y};
        qzAutoHideHelper::setCursorPosForTest(&at);
    }
    void place(int x, int y) { SetWindowPos(wnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); }
    RECT rect()
    {
        RECT r;
        GetWindowRect(wnd, &r);
        return r;
    }
    bool endMove() { return helper->autoHideWndProcImp(wnd, WM_EXITSIZEMOVE, 0, 0); }
    // Feeds poll ticks by hand while real time passes, because hiding depends on a delay. The
    // extra second lets the predicate end the wait rather than the timeout.
    void pollFor(int ms)
    {
        DWORD until = GetTickCount() + ms;
        qztest::waitFor([&] {
            helper->autoHideWndProcImp(wnd, WM_TIMER, qzAutoHideHelper::PollTimerId, 0);
            return GetTickCount() >= until;
        }, ms + 1000, 50);
    }

    HWND wnd = nullptr;
    // Declared before helper, which holds its address, so it is also destroyed later.
    InstantSlide slide;
    std::unique_ptr<qzAutoHideHelper> helper;
    RECT work = {};
};

TEST_F(AutoHideTest, MoveEndingNearAnEdgeDocksThereAndElsewhereUndocks)
{
    struct Case
    {
        const char* name;
        int dx, dy;  // from the work area's top-left, or from its bottom-right when negative
        // 1 left, 2 top, 3 right, 4 bottom, 0 not docked.
        int edge;
        int expectedX, expectedY;  // -1: unchanged
    };
    const int w = 200, h = 100;
    // "near right" starts at work.right - 209. With a width of 200 its right side is 9 pixels
    // short of the edge, and docking closes that gap by moving the left side to work.right - 200.
    const Case cases[] = {
        {"near left", 8, 300, 1, 0, 300},
        {"past left", -50, 300, 1, 0, 300},
        {"near top", 300, 10, 2, 300, 0},
        {"near right", -(w + 9), 300, 3, -w, 300},
        {"near bottom", 300, -(h + 5), 4, 300, -h},
        {"middle", 300, 300, 0, 300, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // -50 is the one negative dx measured from the left: it puts the window partly beyond that
        // edge.
        int x = c.dx >= 0 || c.dx == -50 ? work.left + c.dx : work.right + c.dx;
        int y = c.dy >= 0 ? work.top + c.dy : work.bottom + c.dy;
        place(x, y);
        EXPECT_FALSE(endMove()) << "the window still sees its own message";
        EXPECT_EQ(helper->getAttachedEdge(), c.edge);
        RECT r = rect();
        // A negative expected value counts back from the right or bottom, so -200 means work.right
        // - 200.
        EXPECT_EQ(r.left, c.expectedX >= 0 ? work.left + c.expectedX : work.right + c.expectedX);
        EXPECT_EQ(r.top, c.expectedY >= 0 ? work.top + c.expectedY : work.bottom + c.expectedY);
    }
}

TEST_F(AutoHideTest, HiddenNowLeavesOnlyTheBandOnEveryEdge)
{
    const int band = qzAutoHideHelper::VisibleBand;
    for (int edge = 1; edge <= 4; ++edge) {
        SCOPED_TRACE(edge);
        // Each round starts from the same undocked spot, so a result cannot be left over from the
        // previous edge.
        place(400, 400);
        // The fifth argument, true here, hides the strip at once without any poll tick; the tests
        // that pass false start with it shown.
        ASSERT_TRUE(helper->attachedEdge(wnd, edge, false, POINT{0, 0}, true, true, false));
        EXPECT_TRUE(helper->isHidden());
        RECT r = rect();
        switch (edge) {
        case 1: EXPECT_EQ(r.right, work.left + band); break;
        case 2: EXPECT_EQ(r.bottom, work.top + band); break;
        case 3: EXPECT_EQ(r.left, work.right - band); break;
        case 4: EXPECT_EQ(r.top, work.bottom - band); break;
        }
    }
    // An edge outside 1 to 4 is refused, and the docking to edge 4 from the last round is dropped
    // too.
    EXPECT_FALSE(helper->attachedEdge(wnd, 5, false, POINT{0, 0}, true, true, false));
    EXPECT_EQ(helper->getAttachedEdge(), 0);
}

TEST_F(AutoHideTest, HidesAfterTheCursorLeftAndShowsWhenTheBandIsTouched)
{
    place(work.left + 300, work.top + 300);
    ASSERT_TRUE(helper->attachedEdge(wnd, 1, false, POINT{0, 0}, false, true, false));
    cursorAt(work.right - 5, work.bottom - 5);
    // Brackets the hide delay: still shown after about 200 ms, hidden after about 1000 ms in
    // total.
    pollFor(200);
    EXPECT_FALSE(helper->isHidden()) << "not before the delay";
    pollFor(800);
    ASSERT_TRUE(helper->isHidden());
    EXPECT_EQ(rect().right, work.left + qzAutoHideHelper::VisibleBand);
    EXPECT_GE(slide.starts, 1) << "hiding slides";

    // The strip spans work.top + 300 to + 400, so y = 350 touches the part of it that is still
    // visible.
    cursorAt(work.left + 1, work.top + 350);
    pollFor(150);
    EXPECT_FALSE(helper->isHidden());
    EXPECT_EQ(rect().left, work.left);
}

TEST_F(AutoHideTest, PressedButtonKeepsItShownAndOnlyPrivateTimersAreConsumed)
{
    place(work.left + 300, work.top + 300);
    ASSERT_TRUE(helper->attachedEdge(wnd, 2, false, POINT{0, 0}, false, true, false));
    cursorAt(work.right - 5, work.bottom - 5);
    // The cursor is as far away as in the previous test, so the pressed button is what keeps the
    // strip shown.
    setMouseLeftButtonOverride(1);
    pollFor(900);
    EXPECT_FALSE(helper->isHidden());
    // A false result leaves the message to the window. A foreign timer id must therefore pass
    // through, while the helper's own poll tick is consumed.
    EXPECT_FALSE(helper->autoHideWndProcImp(wnd, WM_TIMER, 123456, 0));
    EXPECT_FALSE(helper->autoHideWndProcImp(wnd, WM_PAINT, 0, 0));
    EXPECT_TRUE(helper->autoHideWndProcImp(wnd, WM_TIMER, qzAutoHideHelper::PollTimerId, 0));
    helper->resetAttachState();
    EXPECT_EQ(helper->getAttachedEdge(), 0);
}

TEST_F(AutoHideTest, DockedPlaceIsSavedAndRestored)
{
    qztest::TestEnvironment env;
    {
        // This scope closes the library, so the data read below comes from storage and not from
        // live objects.
        qzLibrary library;
        ASSERT_TRUE(library.initialize(0));
        helper->setSaveData(library.getAttachedWindowDataByWindowID("ShrinkWstWnd", true));
        // The 200 wide window overhangs the right edge by 50 here. Docking pulls it back to
        // work.right - 200, and that is the x expected in the saved data.
        place(work.right - 150, work.top + 120);
        ASSERT_TRUE(helper->attachedEdge(wnd, 3, false, POINT{0, 0}, false, true, true));
        helper.reset();  // lets go of the data while the library is open
    }
    qzLibrary library;
    ASSERT_TRUE(library.initialize(0));
    AutoCleanComInterface<qzAttachedWindowData> data(library.getAttachedWindowDataByWindowID("ShrinkWstWnd", false));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->getEdge(), 3);
    EXPECT_EQ(data->getX(), work.right - 200);
    EXPECT_EQ(data->getY(), work.top + 120);

    // Moved away first, so that the final position can come from the saved data alone.
    place(500, 500);
    qzAutoHideHelper restored(wnd, &slide);
    ASSERT_TRUE(restored.attachedEdge(wnd, data.get(), false, POINT{0, 0}, false, false, true));
    EXPECT_EQ(restored.getAttachedEdge(), 3);
    EXPECT_EQ(rect().left, work.right - 200);
    EXPECT_EQ(rect().top, work.top + 120);

    // A later change is saved once the save timer fires.
    data->AddRef();
    // The AddRef above gives the helper a reference of its own, as data still releases the one it
    // holds.
    restored.setSaveData(data.get());
    place(work.left + 300, work.top + 300);
    restored.autoHideWndProcImp(wnd, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(restored.getAttachedEdge(), 0);
    // The window procedure offers its timer messages to the helper; here the test does it.
    bool saved = qztest::waitFor([&] {
        // Takes real timer messages from the queue. Poll ticks are handed over as well, but the
        // wait ends when the helper consumes the save timer.
        MSG message;
        while (PeekMessageW(&message, wnd, WM_TIMER, WM_TIMER, PM_REMOVE))
            if (restored.autoHideWndProcImp(wnd, message.message, message.wParam, message.lParam) &&
                message.wParam == qzAutoHideHelper::SaveTimerId)
                return true;
        return false;
    }, 6000);
    ASSERT_TRUE(saved);
    // A freshly opened library shows that the change reached storage, not just the object that
    // data points to.
    qzLibrary second;
    ASSERT_TRUE(second.initialize(0));
    AutoCleanComInterface<qzAttachedWindowData> stored(second.getAttachedWindowDataByWindowID("ShrinkWstWnd", false));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->getEdge(), 0);
    EXPECT_EQ(stored->getX(), work.left + 300);
}

} // namespace
