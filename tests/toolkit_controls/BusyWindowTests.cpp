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

class CountingOwner : public qzIBusyAction
{
public:
    void cancelBusyAction() override { ++cancels; }
    int cancels = 0;
};

bool windowExists(HWND hwnd)
{
    return ::IsWindow(hwnd) != FALSE;
}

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
        if (parent)
            parent->Destroy();
        runPendingEvents();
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
    EXPECT_EQ(wxRect(57, 57, 86, 36), busy->getAnimation()->GetRect());
    EXPECT_EQ(wxRect(83, 65 + 42, 34, 19), busy->getCancelButton()->GetRect());
    EXPECT_TRUE(busy->getAnimation()->isPlaying());
    runPendingEvents();
    const wxBitmap& buffer = *busy->paintBuffer().bufferBitmap;
    EXPECT_TRUE(bufferShows(buffer, wxPoint(83, 107), skinBitmap(wxT("cancel_normal.png")), 12)) << "the cancel button";
    EXPECT_GT(pixelAt(buffer, 5, 75).a, 200) << "the background covers the window";

    const HWND hwnd = static_cast<HWND>(busy->GetHWND());
    click(busy->getCancelButton(), wxPoint(5, 5));
    EXPECT_EQ(1, owner.cancels);
    EXPECT_TRUE(parent->IsEnabled());
    EXPECT_TRUE(waitGone(hwnd));
    EXPECT_EQ(1, owner.cancels);
}

TEST_F(BusyWindowTest, OwnerEndingTheWaitIsNotToldAndTheParentTakesInputAgain)
{
    qzBusyWindow* busy = new qzBusyWindow(&owner, parent, wxID_ANY, wxPoint(100, 100), kStyle);
    busy->Show();
    const HWND hwnd = static_cast<HWND>(busy->GetHWND());
    busy->Destroy();
    EXPECT_TRUE(parent->IsEnabled());
    EXPECT_TRUE(waitGone(hwnd));
    EXPECT_EQ(0, owner.cancels);
}

TEST_F(BusyWindowTest, DestroyingTheParentEndsItWithoutTellingTheOwner)
{
    qzBusyWindow* busy = new qzBusyWindow(&owner, parent, wxID_ANY, wxPoint(100, 100), kStyle);
    busy->Show();
    const HWND hwnd = static_cast<HWND>(busy->GetHWND());
    parent->Destroy();
    parent = nullptr;
    EXPECT_TRUE(waitGone(hwnd));
    EXPECT_EQ(0, owner.cancels);
}

TEST_F(BusyWindowTest, WithoutParentOrOwnerItAnimatesAndCloses)
{
    qzBusyWindow* busy = new qzBusyWindow(nullptr, nullptr, wxID_ANY, wxPoint(100, 100), kStyle);
    busy->Show();
    qzVectorAnimationBitmap* animation = busy->getAnimation();
    const HWND hwnd = static_cast<HWND>(busy->GetHWND());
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
    const wxChar* names[] = {wxT("loading1.png"), wxT("loading2.png"), wxT("loading3.png")};
    for (int i = 0; i < 3; ++i) {
        const wxImage expected = skinBitmap(names[i]).ConvertToImage();
        const wxImage frame = frames[i].ConvertToImage();
        ASSERT_EQ(expected.GetSize(), frame.GetSize()) << names[i];
        EXPECT_EQ(0, memcmp(expected.GetData(), frame.GetData(), expected.GetWidth() * expected.GetHeight() * 3))
            << names[i];
    }
    animation->stop();
    animation->setFrameIndex(0);
    for (int i = 0; i < 4; ++i) {
        wxTimerEvent tick;
        animation->onTimer(tick);
        EXPECT_EQ(300, animation->getCurrentDelay());
        EXPECT_EQ(frames[i % 3].GetSize(), animation->GetBitmap().GetSize());
    }
    busy->Show();
    busy->Hide();
    EXPECT_FALSE(animation->isPlaying()) << "hidden, it stops";
    busy->Show();
    EXPECT_TRUE(animation->isPlaying()) << "shown again, it goes on";
    busy->Destroy();
}
