// Pushing the buffer to the screen: when a push happens, what it sends, the shape, and the 10 ms tick.
#include <algorithm>
#include <gtest/gtest.h>
#include <wx/msw/wrapwin.h>

#include "PaintTestSupport.h"
#include "tests/support/WaitFor.h"
#include "toolkit/qzPaintScreenEvent.h"

using namespace painttest;

namespace {

// The top window is 200 x 150 and stays hidden until a test shows it. Panel a sits at (20, 20), so
// its point (5, 5) is (25, 25) in the top-level buffer. Deleting top also deletes a, because wx
// destroys child windows with their parent.
class ScreenPainterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        top = new TestTopWindow(wxSize(200, 150));
        a = new RecordingPanel("a", top, top, wxRect(20, 20, 50, 50));
        paintLog().clear();
    }
    void TearDown() override { delete top; }

    void sendPaintScreen()
    {
        // ProcessEvent() runs the handler before it returns, so the caller can check the result
        // without pumping events.
        qzPaintScreenEvent event(qzEVT_PAINT_SCREEN, top->GetId());
        top->GetEventHandler()->ProcessEvent(event);
    }
    // Calls Notify() on a temporary timer object, which makes a tick happen at once and
    // independent of the clock.
    void tick() { qzScreenPaintTimer(top, top).Notify(); }

    TestTopWindow* top = nullptr;
    RecordingPanel* a = nullptr;
};

// The function is looked up by name at run time; where it is absent, the tests of partial pushes
// skip themselves.
bool indirectUpdateExists()
{
    return ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "UpdateLayeredWindowIndirect") != nullptr;
}

}  // namespace

TEST_F(ScreenPainterTest, ChangeWhileHiddenWaitsInTheCopyRegionUntilShown)
{
    PushCounter pushes;
    a->refreshRect(wxRect(0, 0, 50, 50), true, false);
    EXPECT_EQ(0, pushes.count());
    // The region is kept in top-level coordinates: a's (0, 0) has become (20, 20).
    EXPECT_EQ(wxRect(20, 20, 50, 50), top->copyRegion().GetBox());

    top->Show();
    tick();
    ASSERT_EQ(1, pushes.count());
    EXPECT_TRUE(pushes.pushes[0].succeeded);
    EXPECT_TRUE(top->copyRegion().IsEmpty());
}

TEST_F(ScreenPainterTest, PainterEnabledTwicePushesOncePerEvent)
{
    top->Show();
    // The default features of TestTopWindow already include the painter, so this is the second
    // enabling.
    top->enableScreenPainter(true);
    PushCounter pushes;
    a->refreshRect(wxRect(0, 0, 50, 50), false, false);
    runPendingEvents();
    EXPECT_EQ(1, pushes.count());

    top->enableScreenPainter(false);
    // With true as second argument a push would come before refreshRect() returns, so no events
    // need to be pumped. The count goes on from the first push and must stay at 1.
    a->refreshRect(wxRect(0, 0, 50, 50), true, false);
    EXPECT_EQ(1, pushes.count()) << "a disabled painter pushed";
}

TEST_F(ScreenPainterTest, NothingChangedNothingPushed)
{
    top->Show();
    PushCounter pushes;
    // Tries the three ways to a push in turn: the tick, the flush and the paint event. Each has to
    // find both regions empty and do nothing.
    tick();
    top->flushDelayRefresh();
    sendPaintScreen();
    EXPECT_EQ(0, pushes.count());
    EXPECT_TRUE(paintLog().empty());
}

TEST_F(ScreenPainterTest, TickRepaintsSystemRequestsAndPushesLeftOverChanges)
{
    top->Show();
    PushCounter pushes;
    top->delayRefresh(wxRegion(wxRect(30, 30, 10, 10)));
    tick();
    // The rectangle (30, 30, 10, 10) lies in top and inside a, so both paint, the parent first,
    // yet the tick sends a single push.
    EXPECT_EQ((std::vector<std::string>{"top", "a"}), paintLog());
    EXPECT_EQ(1, pushes.count());
    EXPECT_TRUE(top->delayRegion().IsEmpty());

    top->enableScreenPainter(false);
    a->refreshRect(wxRect(0, 0, 10, 10), true, false);  // recorded, not pushed
    top->enableScreenPainter(true);
    // Nothing waits in the delay region now; the tick must find the change in the copy region and
    // bring the total to 2.
    tick();
    EXPECT_EQ(2, pushes.count());
}

TEST_F(ScreenPainterTest, SystemPaintRequestReachesTheScreenThroughTheRunningTimer)
{
    top->enableScreenPaintTimer(true);
    // Enabling twice must not need two disables: one call at the end switches the timer off.
    top->enableScreenPaintTimer(true);
    EXPECT_TRUE(top->isScreenPaintTimerEnabled());
    top->Show();
    PushCounter pushes;
    HWND hwnd = static_cast<HWND>(a->GetHWND());
    ::InvalidateRect(hwnd, nullptr, FALSE);
    // Waits for the real timer and returns at the first push, at the latest after 5 seconds. The
    // condition is >= 1 because the number of pushes depends on timing.
    EXPECT_TRUE(qztest::waitForPumping([&] { return pushes.count() >= 1; }, 5000));
    EXPECT_NE(paintLog().end(), std::find(paintLog().begin(), paintLog().end(), "a"));
    top->enableScreenPaintTimer(false);
    EXPECT_FALSE(top->isScreenPaintTimerEnabled());
}

TEST_F(ScreenPainterTest, ShapeClearsEverythingOutsideItBeforeThePush)
{
    top->Show();
    // Fills the whole buffer first, so a zero pixel further down can only come from the clearing
    // outside the shape.
    top->refreshRect(wxRect(0, 0, 200, 150), true, false);
    PushCounter pushes;
    top->setShapeRegion(true, wxRegion(wxRect(0, 0, 40, 40)));
    runPendingEvents();
    EXPECT_EQ(1, pushes.count());
    // Panel a covers 20 to 69 in both directions and the shape 0 to 39. So (30, 30) is in both,
    // (50, 50) only in a, and (150, 100) in neither.
    EXPECT_NE(0, pixelAt(top->buffer(), 10, 10).a);
    EXPECT_NE(0, pixelAt(top->buffer(), 30, 30).a) << "inside the shape, where a control painted";
    EXPECT_EQ((Pixel{0, 0, 0, 0}), pixelAt(top->buffer(), 50, 50)) << "a control outside the shape";
    EXPECT_EQ((Pixel{0, 0, 0, 0}), pixelAt(top->buffer(), 150, 100));
}

TEST_F(ScreenPainterTest, WindowDelayRefreshInvalidatesItsOwnBuffer)
{
    StubBufferObject topBuffer(top);
    top->setBufferPaintingMode(ETBPM_OWN_BUFFER, &topBuffer);
    top->getBufferPaintingData().validRegion->Union(wxRect(0, 0, 200, 150));
    top->delayRefresh(wxRegion(wxRect(10, 10, 20, 20)));
    // wxOutRegion means that no part of the rectangle is still valid; a partly removed one would
    // give wxPartRegion.
    EXPECT_EQ(wxOutRegion, top->getBufferPaintingData().validRegion->Contains(wxRect(10, 10, 20, 20)));
    EXPECT_EQ(wxRect(10, 10, 20, 20), top->delayRegion().GetBox());
}

TEST_F(ScreenPainterTest, OnlyTheChangedPartIsPushedWhileTheScreenHoldsTheRest)
{
    if (!indirectUpdateExists())
        GTEST_SKIP() << "this system pushes whole windows only";
    top->Show();
    PushCounter pushes;
    // Five refreshes follow but four pushes are expected, since the one made while hidden sends
    // nothing. In order the pushes are whole, part, whole after the move, and whole after the
    // second Show().
    top->refreshRect(wxRect(0, 0, 200, 150), true, false);
    a->refreshRect(wxRect(0, 0, 50, 50), true, false);
    top->Move(30, 40);
    a->refreshRect(wxRect(0, 0, 10, 10), true, false);
    top->Hide();
    a->refreshRect(wxRect(0, 0, 10, 10), true, false);
    top->Show();
    a->refreshRect(wxRect(0, 0, 10, 10), true, false);

    ASSERT_EQ(4, pushes.count());
    EXPECT_TRUE(pushes.pushes[0].whole) << "first push";
    EXPECT_FALSE(pushes.pushes[1].whole);
    EXPECT_EQ(wxRect(20, 20, 50, 50), pushes.pushes[1].updated);
    EXPECT_TRUE(pushes.pushes[2].whole) << "after a move";
    EXPECT_TRUE(pushes.pushes[3].whole) << "shown again: the screen may have dropped the hidden picture";
    for (const qzScreenPush& push : pushes.pushes)
        EXPECT_TRUE(push.succeeded);
}

TEST_F(ScreenPainterTest, WindowShownAgainIsPushedWholeOnceThenInPartsAgain)
{
    if (!indirectUpdateExists())
        GTEST_SKIP() << "this system pushes whole windows only";
    struct HiddenCase
    {
        const char* name;
        bool changeWhileHidden;
    };
    for (const HiddenCase& c : {HiddenCase{"unchanged while hidden", false}, HiddenCase{"changed while hidden", true}}) {
        SCOPED_TRACE(c.name);
        top->Show();
        top->refreshRect(wxRect(0, 0, 200, 150), true, false);
        top->Hide();
        if (c.changeWhileHidden)
            a->refreshRect(wxRect(0, 0, 10, 10), true, false);
        top->Show();
        // Created only after Show(), so the pushes of the preparation are not counted.
        PushCounter pushes;
        a->refreshRect(wxRect(5, 5, 10, 10), true, false);
        a->refreshRect(wxRect(5, 5, 10, 10), true, false);
        ASSERT_EQ(2, pushes.count());
        // The first push is whole although only 10 x 10 pixels changed; the second is limited to
        // (5, 5) moved by a's offset of 20.
        EXPECT_TRUE(pushes.pushes[0].whole);
        EXPECT_FALSE(pushes.pushes[1].whole);
        EXPECT_EQ(wxRect(25, 25, 10, 10), pushes.pushes[1].updated);
        // Leaves the window hidden, so the next case starts with a real Show().
        top->Hide();
    }
}
