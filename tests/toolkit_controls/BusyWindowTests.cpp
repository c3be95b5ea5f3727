// The busy window: its parent disabled while it lives, the owner told once on cancel and never when the
// owner ends it, its animation, and its end with its parent.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/msw/wrapwin.h>

#include "ControlTestSupport.h"
#include "tests/support/WaitFor.h"
#include "toolkit/qzBitmapButton.h"
#include "toolkit/qzBusyWindow.h"
#include "toolkit/qzIBusyAction.h"
#include "toolkit/qzVectorAnimationBitmap.h"

using namespace painttest;
using namespace controltest;

namespace {

// Not handed to a window manager, so hiding or destroying it never waits for one.
const long kStyle = wxFRAME_TOOL_WINDOW;

// Only counts the calls, which lets a test tell one cancel from two, or from none at all.
class CountingOwner : public qzIBusyAction
{
public:
    void cancelBusyAction() override { ++cancels; }
    int cancels = 0;
};

// Asks the system by handle, which still works when the wx object is gone and its pointer may no
// longer be used.
bool windowExists(HWND hwnd)
{
    return ::IsWindow(hwnd) != FALSE;
}

// Each test makes its own busy window over a shown parent frame. Tests take the native handle
// while the window lives and pass it to waitGone, which pumps events and idle work until the
// system no longer knows the handle.
class BusyWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent = new wxFrame(nullptr, wxID_ANY, wxT("owner"), wxPoint(50, 50), wxSize(400, 300),
                             wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW);
        parent->Show();
    }
    void TearDown() override
    {
        // A test that destroys the parent itself sets the pointer to null, so the frame is not
        // destroyed twice.
        if (parent)
            parent->Destroy();
        runPendingEvents();
        // Destroying a top-level window only queues it; this idle pass deletes it here and not in
        // the middle of the next test.
        wxTheApp->ProcessIdle();
    }
    // The window is gone once wx has deleted it and its native window.
    bool waitGone(HWND hwnd)
    {
        return qztest::waitForPumping(
            [&] {
                runPendingEvents();
                wxTheApp->ProcessIdle();  // top-level windows are deleted when the program is idle
                return !windowExists(hwnd);
            },
            5000);
    }

    wxFrame* parent = nullptr;
    // As a member it lives until after TearDown, so the pointer handed to a busy window stays
    // valid while the windows are being deleted.
    CountingOwner owner;
};

}  // namespace

TEST_F(BusyWindowTest, CancelClosesItEnablesTheParentAndTellsTheOwnerOnce)
{
    qzBusyWindow* busy = new qzBusyWindow(&owner, parent, wxID_ANY, wxPoint(100, 100), kStyle | wxFRAME_FLOAT_ON_PARENT);
    busy->Show();
    EXPECT_FALSE(parent->IsEnabled()) << "the parent ignores input while the busy window lives";
    EXPECT_EQ(wxSize(200, 150), busy->GetSize());
    EXPECT_EQ(wxT("qzBusyWindow"), busy->GetTitle());
    // The animation is centred in the 200 by 150 window: (200 - 86) / 2 = 57 across and (150 - 36)
    // / 2 = 57 down.
    EXPECT_EQ(wxRect(57, 57, 86, 36), busy->getAnimation()->GetRect());
    // Centred across as well, (200 - 34) / 2 = 83, with its top at 65 + 42 = 107. The buffer check
    // below looks for the button picture at that same point.
    EXPECT_EQ(wxRect(83, 65 + 42, 34, 19), busy->getCancelButton()->GetRect());
    EXPECT_TRUE(busy->getAnimation()->isPlaying());
    // Lets the window paint, since the checks below read its paint buffer.
    runPendingEvents();
    // A reference into the busy window, to be used only before the click that closes it.
    const wxBitmap& buffer = *busy->paintBuffer().bufferBitmap;
    EXPECT_TRUE(bufferShows(buffer, wxPoint(83, 107), skinBitmap(wxT("cancel_normal.png")), 12)) << "the cancel button";
    EXPECT_GT(pixelAt(buffer, 5, 75).a, 200) << "the background covers the window";

    // Fetched before the click, because afterwards the window may be deleted at any time.
    const HWND hwnd = static_cast<HWND>(busy->GetHWND());
    click(busy->getCancelButton(), wxPoint(5, 5));
    EXPECT_EQ(1, owner.cancels);
    EXPECT_TRUE(parent->IsEnabled());
    EXPECT_TRUE(waitGone(hwnd));
    // Counted again after the window is gone, so that a second call made during its destruction
    // would be noticed.
    EXPECT_EQ(1, owner.cancels);
}

TEST_F(BusyWindowTest, OwnerEndingTheWaitIsNotToldAndTheParentTakesInputAgain)
{
    qzBusyWindow* busy = new qzBusyWindow(&owner, parent, wxID_ANY, wxPoint(100, 100), kStyle);
    busy->Show();
    const HWND hwnd = static_cast<HWND>(busy->GetHWND());
    busy->Destroy();
    // Checked before the wait: the parent has to take input as soon as Destroy is called, not when
    // the window is finally deleted.
    EXPECT_TRUE(parent->IsEnabled());
    EXPECT_TRUE(waitGone(hwnd));
    EXPECT_EQ(0, owner.cancels);
}

// Here the busy window is not destroyed by the test; it has to go with its parent, and that must
// not count as a cancel.
TEST_F(BusyWindowTest, DestroyingTheParentEndsItWithoutTellingTheOwner)
{
    qzBusyWindow* busy = new qzBusyWindow(&owner, parent, wxID_ANY, wxPoint(100, 100), kStyle);
    busy->Show();
    const HWND hwnd = static_cast<HWND>(busy->GetHWND());
    parent->Destroy();
    // Tells TearDown that there is no frame left to destroy.
    parent = nullptr;
    EXPECT_TRUE(waitGone(hwnd));
    EXPECT_EQ(0, owner.cancels);
}

// Both pointers are null, so neither enabling a parent nor telling an owner may be taken for
// granted on the way to closing.
TEST_F(BusyWindowTest, WithoutParentOrOwnerItAnimatesAndCloses)
{
    qzBusyWindow* busy = new qzBusyWindow(nullptr, nullptr, wxID_ANY, wxPoint(100, 100), kStyle);
    busy->Show();
    qzVectorAnimationBitmap* animation = busy->getAnimation();
    const HWND hwnd = static_cast<HWND>(busy->GetHWND());
    // The animation may already have moved on since Show, so progress is measured from the current
    // index and not from 0.
    const int start = animation->getFrameIndex();
    EXPECT_TRUE(qztest::waitForPumping([&] { return animation->getFrameIndex() >= start + 2; }, 5000));
    click(busy->getCancelButton(), wxPoint(5, 5));
    EXPECT_TRUE(waitGone(hwnd));
}

TEST_F(BusyWindowTest, AnimationCyclesTheLoadingPicturesAndStopsWhileHidden)
{
    qzBusyWindow* busy = new qzBusyWindow(&owner, parent, wxID_ANY, wxPoint(100, 100), kStyle);
    busy->Show();
    qzVectorAnimationBitmap* animation = busy->getAnimation();
    const std::vector<wxBitmap> frames = animation->getFrames();
    ASSERT_EQ(3u, frames.size());
    // The three pictures have one size: they are told apart by their pixels.
    const auto samePicture = [](const wxBitmap& a, const wxBitmap& b) {
        // The sizes are compared first because memcmp reads width * height * 3 bytes, one per
        // colour channel, from both pictures.
        const wxImage x = a.ConvertToImage(), y = b.ConvertToImage();
        return x.GetSize() == y.GetSize() && memcmp(x.GetData(), y.GetData(), x.GetWidth() * x.GetHeight() * 3) == 0;
    };
    const wxChar* names[] = {wxT("loading1.png"), wxT("loading2.png"), wxT("loading3.png")};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(samePicture(skinBitmap(names[i]), frames[i])) << names[i];
    // If neighbouring frames looked alike, the nearest-frame check below could not tell whether a
    // tick had turned the picture.
    ASSERT_FALSE(samePicture(frames[0], frames[1]));
    ASSERT_FALSE(samePicture(frames[1], frames[2]));
    // The shown picture went through the control's own preparation: the frame it is closest to.
    const auto nearestFrame = [&frames](const wxBitmap& shown) {
        const wxImage seen = shown.ConvertToImage();
        // Stays -1 when no frame has the size of the shown picture, which then fails the
        // comparison with i % 3.
        long best = -1, bestDistance = 0;
        for (size_t k = 0; k < frames.size(); ++k) {
            const wxImage frame = frames[k].ConvertToImage();
            if (frame.GetSize() != seen.GetSize())
                continue;
            // Adds up the differences of all channel bytes. For a picture of 86 by 36 the most it
            // can reach is 86 * 36 * 3 * 255 = 2368440, well within a 32-bit long.
            long distance = 0;
            for (int b = 0; b < frame.GetWidth() * frame.GetHeight() * 3; ++b)
                distance += std::abs(int(frame.GetData()[b]) - int(seen.GetData()[b]));
            // A strict comparison, so of two equally close frames the earlier one wins.
            if (best < 0 || distance < bestDistance) {
                best = static_cast<long>(k);
                bestDistance = distance;
            }
        }
        return best;
    };
    // Show has set the animation going; it is stopped so that only the four ticks made by hand
    // turn the frames, starting from 0.
    animation->stop();
    animation->setFrameIndex(0);
    for (int i = 0; i < 4; ++i) {
        wxTimerEvent tick;
        animation->onTimer(tick);
        EXPECT_EQ(300, animation->getCurrentDelay());
        EXPECT_EQ(i % 3, nearestFrame(animation->GetBitmap())) << "tick " << i;
    }
    busy->Show();
    busy->Hide();
    // Checked right after Hide, with no wait for a tick, so the window itself has to stop its
    // animation.
    EXPECT_FALSE(animation->isPlaying()) << "hidden, it stops";
    busy->Show();
    EXPECT_TRUE(animation->isPlaying()) << "shown again, it goes on";
    busy->Destroy();
}

TEST_F(BusyWindowTest, ItShowsNoTitleButtonsAndDraggingTheAnimationMovesIt)
{
    qzBusyWindow* busy = new qzBusyWindow(&owner, parent, wxID_ANY, wxPoint(100, 100), kStyle);
    busy->Show();
    runPendingEvents();
    EXPECT_EQ(0, busy->getTitleButtons());
    EXPECT_FALSE(bufferShows(*busy->paintBuffer().bufferBitmap, wxPoint(170, 10),
                             skinBitmap(wxT("btnCloseManager_normal.png")), 12))
        << "the hidden close button is not painted";

    // The messages go to the animation's own native window, with positions inside it. The mouse
    // moves from (10, 10) to (40, 30), that is by (30, 20), so the window goes from (100, 100) to
    // (130, 120).
    const HWND animation = static_cast<HWND>(busy->getAnimation()->GetHWND());
    ::SendMessageW(animation, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    ::SendMessageW(animation, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 30));
    ::SendMessageW(animation, WM_LBUTTONUP, 0, MAKELPARAM(40, 30));
    runPendingEvents();
    EXPECT_EQ(wxPoint(130, 120), busy->GetPosition());
    // A drag also ends with the button being released, and that must not be taken for a cancel.
    EXPECT_EQ(0, owner.cancels);
    busy->Destroy();
}
