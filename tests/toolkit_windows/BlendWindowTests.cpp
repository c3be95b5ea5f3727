// Layered frames: the buffer growing with the window, moving by dragging, the return from the
// minimised state, hiding and showing.
#include <functional>
#include <gtest/gtest.h>
#include <wx/sizer.h>
#include <wx/msw/wrapwin.h>

#include "FrameTestSupport.h"
#include "toolkit/qzBmpFrame.h"

using namespace painttest;
using namespace frametest;

namespace {

// Both are opaque, so red marks what was painted before a change and green what was painted after
// it.
const wxColour kRed(255, 0, 0, 255);
const wxColour kGreen(0, 255, 0, 255);

// Records its returns from the minimised state.
class RestoreFrame : public qzBmpFrame
{
public:
    RestoreFrame() : qzBmpFrame(nullptr, wxID_ANY, wxT("restore"), wxPoint(40, 40), wxSize(300, 200), kTestFrameStyle)
    {
    }
    // restored is true for a return to the normal size and false for a return straight to the
    // maximised one.
    void onRestore(bool restored) override
    {
        restores.push_back(restored);
        qzBmpFrame::onRestore(restored);
    }
    std::vector<bool> restores;
};

class BlendWindowTest : public ::testing::Test
{
protected:
    // The brush is set before Show, so the first paint is already red. Pumping the events here
    // lets each test start from a finished red buffer with no paint still queued.
    void SetUp() override
    {
        frame = new RestoreFrame();
        frame->setBackgroundBrush(wxBrush(kRed));
        frame->Show();
        runPendingEvents();
    }
    void TearDown() override
    {
        // wx deletes a top-level window given to Destroy only at idle time, so runIdle is needed
        // to have it gone before the next test makes its own frame.
        frame->Destroy();
        runIdle();
    }

    wxBitmap& buffer() { return *frame->paintBuffer().bufferBitmap; }

    RestoreFrame* frame = nullptr;
};

}  // namespace

TEST_F(BlendWindowTest, GrowingKeepsThePictureAndRepaintsOnlyTheNewStrip)
{
    // Kept only to compare identities: growing has to change the bitmap inside this object, not
    // put another object in its place.
    wxBitmap* shared = frame->paintBuffer().bufferBitmap.get();
    ASSERT_EQ(premultiplied(kRed), pixelAt(buffer(), 10, 10));
    frame->setBackgroundBrush(wxBrush(kGreen));  // shows where the window is painted again

    // Columns 0 to 299 hold the old picture and 300 to 399 are new. SetSize resizes the buffer and
    // carries the picture over before it returns; only the painting of the strip is left to the
    // event queue.
    frame->SetSize(400, 200);
    EXPECT_EQ(shared, frame->paintBuffer().bufferBitmap.get()) << "the same bitmap object, shared by every child";
    EXPECT_EQ(wxSize(400, 200), buffer().GetSize());
    EXPECT_TRUE(buffer().HasAlpha());
    // The last pixel of the old picture, which would be lost if the copy stopped one row or column
    // short.
    EXPECT_EQ(premultiplied(kRed), pixelAt(buffer(), 299, 199));
    EXPECT_EQ(0, pixelAt(buffer(), 300, 10).a) << "the strip waits for its queued repaint";

    runPendingEvents();
    // Still red although the brush is green by now, so the old area was copied and not painted
    // again.
    EXPECT_EQ(premultiplied(kRed), pixelAt(buffer(), 10, 10));
    EXPECT_EQ(premultiplied(kRed), pixelAt(buffer(), 299, 100));
    EXPECT_EQ(premultiplied(kGreen), pixelAt(buffer(), 300, 100));
    EXPECT_EQ(premultiplied(kGreen), pixelAt(buffer(), 399, 199));
}

// Growth is measured against the window's current size, not the buffer's. As soon as one side
// grows, the buffer takes the window's new size on both sides; a pure shrink leaves it alone. So
// 250 x 200 to 280 x 200 gives a 280 wide buffer although the 300 wide one would have been enough,
// and 200 x 260 makes it narrower as well as taller.
TEST_F(BlendWindowTest, BufferFollowsGrowthBeyondTheCurrentSizeOnlyByTheTable)
{
    struct SizeCase
    {
        const char* name;
        std::vector<wxSize> sizes;
        wxSize buffer;
    };
    const SizeCase cases[] = {
        {"shrink keeps the larger buffer", {wxSize(250, 150)}, wxSize(300, 200)},
        {"growth after a shrink makes it exactly as large", {wxSize(250, 200), wxSize(280, 200)}, wxSize(280, 200)},
        {"back to the old size", {wxSize(250, 200), wxSize(300, 200)}, wxSize(300, 200)},
        {"taller only", {wxSize(300, 260)}, wxSize(300, 260)},
        {"narrower and taller", {wxSize(200, 260)}, wxSize(200, 260)},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Going back to the start size may itself be a shrink: after "taller only" the buffer
        // stays at 300 x 260. The next case still ends at 200 x 260, since its own growth in
        // height sets both sides anew.
        frame->SetSize(300, 200);
        runPendingEvents();
        for (const wxSize& size : c.sizes) {
            frame->SetSize(size);
            runPendingEvents();
        }
        EXPECT_EQ(c.buffer, buffer().GetSize());
        EXPECT_EQ(premultiplied(kRed), pixelAt(buffer(), 10, 10));
    }
}

// None of these reaches DoSetSize with a size: only the size message tells the window.
TEST_F(BlendWindowTest, BufferFollowsSizesTheProgramDidNotAskFor)
{
    const HWND hwnd = static_cast<HWND>(frame->GetHWND());
    // A spacer is the sizer's only content, so the best size of the frame follows from least
    // alone. The frame owns the sizer once SetSizer has been called.
    const auto sizerOf = [](RestoreFrame* f, const wxSize& least) {
        wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(least.x, least.y);
        f->SetSizer(sizer);
    };
    // Each entry has to make the window larger than 300 x 200 on both sides; the checks in the
    // loop rely on it.
    const struct
    {
        const char* name;
        std::function<void(RestoreFrame*)> resize;
    } cases[] = {
        {"the system's own resize",
         [hwnd](RestoreFrame*) {
             ::SetWindowPos(hwnd, nullptr, 0, 0, 400, 250, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
         }},
        {"the system's maximise", [hwnd](RestoreFrame*) { ::ShowWindow(hwnd, SW_MAXIMIZE); }},
        {"wx's best size",
         [sizerOf](RestoreFrame* f) {
             sizerOf(f, wxSize(350, 260));
             // With wxSIZE_AUTO, wx replaces the default width and height by the window's best
             // size, here taken from the sizer.
             f->SetSize(wxDefaultCoord, wxDefaultCoord, wxDefaultCoord, wxDefaultCoord, wxSIZE_AUTO);
         }},
        {"a client size", [](RestoreFrame* f) { f->SetClientSize(330, 270); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame->setBackgroundBrush(wxBrush(kGreen));
        c.resize(frame);
        const wxSize size = frame->GetSize();
        // If either side had not grown, the corner pixel probed below could lie in the old red
        // picture or tell nothing about a new strip.
        ASSERT_GT(size.x, 300);
        ASSERT_GT(size.y, 200);
        // Checked before any event is pumped: Windows delivers the size message within the
        // resizing call, so the buffer must already fit. The equality also shows that the buffer
        // does not stay at the maximised size when the next case grows from 300 x 200 to something
        // smaller than the screen.
        EXPECT_EQ(size, buffer().GetSize());
        EXPECT_EQ(premultiplied(kRed), pixelAt(buffer(), 10, 10)) << "the old picture stays";
        runPendingEvents();
        EXPECT_EQ(premultiplied(kGreen), pixelAt(buffer(), size.x - 1, size.y - 1)) << "the new strip is painted";
        EXPECT_EQ(premultiplied(kRed), pixelAt(buffer(), 10, 10)) << "only the strip";

        ::ShowWindow(hwnd, SW_RESTORE);
        // Drops the sizer of the best size case, which wx deletes, so that it takes no part in the
        // next case.
        frame->SetSizer(nullptr);
        frame->setBackgroundBrush(wxBrush(kRed));
        frame->SetSize(300, 200);
        // Paints the whole client area red again, so the next case starts with the picture that
        // SetUp left.
        frame->refreshRect(frame->GetClientRect(), true, false);
        runPendingEvents();
    }
}

// The buffer is made at the client size while the native window is created; a title bar makes the window
// larger than that.
TEST(BlendWindowCreation, BufferCoversTheWholeWindowFromTheStart)
{
    qzBmpFrame* titled = new qzBmpFrame(nullptr, wxID_ANY, wxT("titled"), wxPoint(40, 40), wxSize(300, 200),
                                        kTestFrameStyle | wxCAPTION);
    const wxSize size = titled->GetSize();
    // Without a difference between the two sizes the check below would also pass for a buffer of
    // the client size.
    ASSERT_GT(size.y, titled->GetClientSize().y) << "the title bar is part of the window";
    EXPECT_EQ(size, titled->paintBuffer().bufferBitmap->GetSize());
    titled->Destroy();
    runIdle();
}

TEST_F(BlendWindowTest, MoveRefreshesNothing)
{
    // Made after SetUp has shown and painted the frame, so pushes of that first picture are not
    // counted.
    PushCounter pushes;
    frame->Move(70, 80);
    EXPECT_EQ(wxPoint(70, 80), frame->GetPosition());
    EXPECT_EQ(wxSize(300, 200), buffer().GetSize());
    runPendingEvents();
    // Moving leaves no area waiting to be copied to the screen, and none was pushed meanwhile.
    EXPECT_TRUE(frame->paintBuffer().copyRegion->IsEmpty());
    EXPECT_EQ(0, pushes.count());
}

TEST_F(BlendWindowTest, DraggingMovesTheWindowUnlessLockedBeforeItStarts)
{
    struct DragCase
    {
        const char* name;
        bool lockBefore;
        bool lockDuring;
        wxPoint moved;
    };
    // The distance is the motion's position less that of the press: (30, 25) - (10, 10) = (20,
    // 15). The lock is looked at when the button goes down, so one set during the drag does not
    // stop it.
    const DragCase cases[] = {{"free", false, false, wxPoint(20, 15)},
                              {"locked", true, false, wxPoint(0, 0)},
                              {"locked while dragging", false, true, wxPoint(20, 15)}};
    const HWND hwnd = static_cast<HWND>(frame->GetHWND());
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        frame->setDragLocked(c.lockBefore);
        // Read anew in each round, because the frame is not put back after a case that moved it.
        const wxPoint start = frame->GetPosition();
        sendMouse(frame, wxEVT_LEFT_DOWN, wxPoint(10, 10), true);
        EXPECT_EQ(!c.lockBefore, frame->isDragging());
        // A locked frame must not take the mouse capture either.
        EXPECT_EQ(c.lockBefore ? nullptr : hwnd, ::GetCapture());
        // Keeps a lock that was set before the press and adds the one that comes during the drag.
        frame->setDragLocked(c.lockBefore || c.lockDuring);
        sendMouse(frame, wxEVT_MOTION, wxPoint(30, 25), true);
        EXPECT_EQ(start + c.moved, frame->GetPosition());
        sendMouse(frame, wxEVT_LEFT_UP, wxPoint(30, 25), false);
        EXPECT_FALSE(frame->isDragging());
        EXPECT_EQ(nullptr, ::GetCapture());
        frame->setDragLocked(false);
    }
}

TEST_F(BlendWindowTest, WindowsGivenToDragByMoveTheirFrame)
{
    // The frame is passed twice, once as the parent object and once as the wx parent. As the wx
    // parent it also deletes the panel.
    RecordingPanel* title = new RecordingPanel("title", frame, frame, wxRect(0, 0, 100, 20));
    frame->enableDragBy(title);
    const wxPoint start = frame->GetPosition();
    sendMouse(title, wxEVT_LEFT_DOWN, wxPoint(5, 5), true);
    EXPECT_EQ(static_cast<HWND>(title->GetHWND()), ::GetCapture()) << "the reporting window captures the mouse";
    sendMouse(title, wxEVT_MOTION, wxPoint(12, 9), true);
    sendMouse(title, wxEVT_LEFT_UP, wxPoint(12, 9), false);
    // Positions are in the title's own client coordinates, and the frame moves by their
    // difference: (12, 9) - (5, 5) = (7, 4).
    EXPECT_EQ(start + wxPoint(7, 4), frame->GetPosition());
    EXPECT_EQ(nullptr, ::GetCapture());

    frame->disableDragBy(title);
    sendMouse(title, wxEVT_LEFT_DOWN, wxPoint(5, 5), true);
    // If the title were still able to drag, this motion would move the frame by another (45, 45).
    sendMouse(title, wxEVT_MOTION, wxPoint(50, 50), true);
    EXPECT_FALSE(frame->isDragging());
    EXPECT_EQ(start + wxPoint(7, 4), frame->GetPosition());
}

TEST_F(BlendWindowTest, LostCaptureEndsTheDrag)
{
    RecordingPanel* title = new RecordingPanel("title", frame, frame, wxRect(0, 0, 100, 20));
    frame->enableDragBy(title);
    // Not given to enableDragBy: it is here only to take the capture away from the title.
    RecordingPanel* other = new RecordingPanel("other", frame, frame, wxRect(0, 100, 100, 20));
    const struct
    {
        const char* name;
        wxWindow* reporter;
        std::function<void()> takeAway;
    } cases[] = {
        {"released by someone else", frame, [] { ::ReleaseCapture(); }},
        {"taken by another window", title, [other] { ::SetCapture(static_cast<HWND>(other->GetHWND())); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sendMouse(c.reporter, wxEVT_LEFT_DOWN, wxPoint(5, 5), true);
        ASSERT_TRUE(frame->isDragging());
        // Windows reports the change of capture within the call, so the drag must be over without
        // pumping events.
        c.takeAway();
        EXPECT_FALSE(frame->isDragging());
        const wxPoint at = frame->GetPosition();
        // The left button still counts as held, so only the ended drag keeps the frame where it
        // is.
        sendMouse(c.reporter, wxEVT_MOTION, wxPoint(40, 40), true);
        EXPECT_EQ(at, frame->GetPosition()) << "no move after the drag ended";
        ::ReleaseCapture();
    }
}

TEST_F(BlendWindowTest, ReturnFromTheMinimisedStateByTheTable)
{
    struct RestoreCase
    {
        const char* name;
        std::vector<WPARAM> messages;
        std::vector<bool> restores;
    };
    // Only the first size message after SIZE_MINIMIZED counts as a return, with true for restored
    // and false for maximised. In "restored once per return" the second SIZE_RESTORED and the
    // SIZE_MAXIMIZED after it therefore record nothing.
    const RestoreCase cases[] = {
        {"minimise, restore", {SIZE_MINIMIZED, SIZE_RESTORED}, {true}},
        {"minimise, maximise", {SIZE_MINIMIZED, SIZE_MAXIMIZED}, {false}},
        {"restore without minimise", {SIZE_RESTORED}, {}},
        {"restored once per return", {SIZE_MINIMIZED, SIZE_RESTORED, SIZE_RESTORED, SIZE_MAXIMIZED}, {true}},
        {"twice", {SIZE_MINIMIZED, SIZE_MAXIMIZED, SIZE_MINIMIZED, SIZE_RESTORED}, {false, true}},
    };
    const HWND hwnd = static_cast<HWND>(frame->GetHWND());
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        frame->restores.clear();
        // The messages are sent straight to the window, which is never really minimised, and
        // SendMessageW returns only after each has been handled.
        for (WPARAM kind : c.messages)
            ::SendMessageW(hwnd, WM_SIZE, kind, MAKELPARAM(300, 200));
        EXPECT_EQ(c.restores, frame->restores);
        EXPECT_FALSE(frame->isMinimised());
    }
}

TEST_F(BlendWindowTest, HiddenWindowStopsItsTimerAndShowsItsChangesWhenShownAgain)
{
    RecordingPanel* child = new RecordingPanel("child", frame, frame, wxRect(20, 20, 30, 30));
    // Lets the new child be painted before the frame is hidden, so the counter below sees no late
    // first paint.
    runPendingEvents();
    frame->Hide();
    EXPECT_FALSE(frame->isScreenPaintTimerEnabled());
    PushCounter pushes;
    child->setBackgroundBrush(wxBrush(kGreen));
    // The rectangle is in the child's coordinates; with the child at (20, 20) it covers 20 to 49
    // of the buffer on both axes, which includes the probe at (30, 30).
    child->refreshRect(wxRect(0, 0, 30, 30), true, false);
    EXPECT_EQ(0, pushes.count());
    EXPECT_EQ(premultiplied(kGreen), pixelAt(buffer(), 30, 30)) << "painted into the one buffer";

    frame->Show();
    EXPECT_TRUE(frame->isScreenPaintTimerEnabled());
    // Show itself pushes the whole picture once, without waiting for a timer tick. A failed check
    // has to stop the test here, since pushes[0] is read next.
    ASSERT_EQ(1, pushes.count());
    EXPECT_TRUE(pushes.pushes[0].whole);
    EXPECT_TRUE(pushes.pushes[0].succeeded);
    EXPECT_TRUE(frame->paintBuffer().copyRegion->IsEmpty());
    EXPECT_EQ(premultiplied(kGreen), pixelAt(buffer(), 30, 30));
    EXPECT_EQ(premultiplied(kRed), pixelAt(buffer(), 10, 10));
}

TEST_F(BlendWindowTest, ResizeStaysWithinTheWindowsLimits)
{
    frame->SetSizeHints(wxSize(200, 150), wxSize(500, 400));
    struct LimitCase
    {
        const char* name;
        wxSize asked;
        wxSize taken;
    };
    // Each side is limited on its own: 300 x 900 keeps its width and only the height is cut to
    // 400.
    const LimitCase cases[] = {{"inside", wxSize(320, 210), wxSize(320, 210)},
                               {"too large", wxSize(600, 450), wxSize(500, 400)},
                               {"too small", wxSize(100, 100), wxSize(200, 150)},
                               {"one side too large", wxSize(300, 900), wxSize(300, 400)}};
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        frame->SetSize(c.asked);
        runPendingEvents();
        EXPECT_EQ(c.taken, frame->GetSize());
        // The buffer may be larger than the window, as after the step from 500 x 400 down to 200 x
        // 150.
        EXPECT_LE(c.taken.x, buffer().GetWidth());
        EXPECT_LE(c.taken.y, buffer().GetHeight());
        // The button follows the size the window took, not the one asked for: at 600 asked and 500
        // taken it stands at x = 470.
        EXPECT_EQ(wxPoint(c.taken.x - 30, 10), frame->getCloseButton()->GetPosition());
    }
}
