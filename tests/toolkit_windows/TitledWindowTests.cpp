// Layered frames with a background and title buttons: where the buttons stand, which show, what
// their clicks do, and the background painted into the buffer.
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <wx/bmpbuttn.h>
#include <wx/dcmemory.h>
#include <wx/msw/wrapwin.h>

#include "FrameTestSupport.h"
#include "toolkit/qzBmpFrame.h"

using namespace painttest;
using namespace frametest;

namespace {

class CountingFrame : public qzBmpFrame
{
public:
    explicit CountingFrame(const wxSize& size, qzSkinButtonMaker& buttons = skinnedButtonMaker())
        : qzBmpFrame(nullptr, wxID_ANY, wxT("titled"), wxPoint(30, 30), size, kTestFrameStyle, buttons)
    {
    }
    // Leaves out the base class, so a click is counted and the frame is not really minimised.
    void minimize() override { ++minimizeCalls; }
    int minimizeCalls = 0;
};

class TitledWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new CountingFrame(wxSize(300, 200));
        frame->Show();
        runPendingEvents();
    }
    void TearDown() override
    {
        // Null once a test has seen the frame destroyed, as a second Destroy would work on a
        // deleted window.
        if (frame)
            frame->Destroy();
        runIdle();
    }
    CountingFrame* frame = nullptr;
};

// A picture of two colours side by side, 20 x 10: stretched over 300 x 200, each colour's middle
// lies far from the edges where the stretch blends.
wxBitmap twoColourBitmap(const wxColour& left, const wxColour& right)
{
    // The change of colour at x = 10 lands at 150 when stretched to 300, so the middles of the
    // halves are at 75 and 225, where the background tests probe.
    wxBitmap bitmap(20, 10, 32);
    bitmap.UseAlpha();
    fillRect(bitmap, wxRect(0, 0, 10, 10), left);
    fillRect(bitmap, wxRect(10, 0, 10, 10), right);
    return bitmap;
}

}  // namespace

TEST_F(TitledWindowTest, ButtonsAreMadeFromTheirSkinsAndFollowTheRightEdge)
{
    // Declared before the frame, so it is destroyed after it and outlives the window that was
    // given a reference to it.
    StandInButtonMaker maker;
    std::unique_ptr<CountingFrame> asked(new CountingFrame(wxSize(300, 200), maker));
    // The requests come in a fixed order, minimise first and close second, which the indexes below
    // rely on.
    ASSERT_EQ(2u, maker.requests.size());
    EXPECT_EQ(wxString("btnMinManager_normal.png"), maker.requests[0].normal);
    EXPECT_EQ(wxString("btnMinManager_over.png"), maker.requests[0].hover);
    EXPECT_EQ(wxString("btnMinManager_down.png"), maker.requests[0].pressed);
    EXPECT_EQ(wxString("btnCloseManager_normal.png"), maker.requests[1].normal);
    for (const qzSkinButtonRequest& request : maker.requests) {
        EXPECT_EQ(wxSize(20, 17), request.size);
        EXPECT_EQ(asked.get(), request.parent);
        // The cast turns the frame's address into that of its qzITransObject part, which need not
        // be the same.
        EXPECT_EQ(static_cast<qzITransObject*>(asked.get()), request.parentObject);
    }

    struct WidthCase
    {
        const char* name;
        wxSize size;
    };
    const WidthCase cases[] = {{"as built", wxSize(300, 200)},
                               {"wider", wxSize(420, 200)},
                               {"narrower", wxSize(250, 200)},
                               {"taller only", wxSize(250, 300)}};
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No events are pumped before the checks: the buttons have to be moved within SetSize. At
        // 250 wide they stand at x = 195 and x = 220.
        frame->SetSize(c.size);
        EXPECT_EQ(wxPoint(c.size.x - 55, 10), frame->getMinimizeButton()->GetPosition());
        EXPECT_EQ(wxPoint(c.size.x - 30, 10), frame->getCloseButton()->GetPosition());
    }
}

TEST_F(TitledWindowTest, MovedButtonIsRepaintedAtItsNewPlace)
{
    StandInButtonMaker maker;
    CountingFrame* painted = new CountingFrame(wxSize(300, 200), maker);
    painted->Show();
    runPendingEvents();
    // The cast holds because this frame's maker returns nothing but StandInButton objects.
    StandInButton* close = static_cast<StandInButton*>(painted->getCloseButton());
    // Forgets the paints of the first showing, so only those caused by the move are counted.
    close->paintCount = 0;
    painted->SetSize(250, 200);
    runPendingEvents();
    EXPECT_LE(1, close->paintCount);
    // At 250 wide the close button covers x = 220 to 239. The probe at 225 lay under neither
    // button before the resize (245 to 264 and 270 to 289), so the colour can only come from the
    // repaint at the new place.
    EXPECT_EQ(premultiplied(wxColour(255, 0, 0, 255)), pixelAt(*painted->paintBuffer().bufferBitmap, 225, 15));
    painted->Destroy();
    runIdle();
}

TEST_F(TitledWindowTest, ButtonsFollowTheRightEdgeWhenTheSystemResizes)
{
    ::SetWindowPos(static_cast<HWND>(frame->GetHWND()), nullptr, 0, 0, 360, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Windows sends the size message within SetWindowPos, so the places are right without pumping:
    // 360 - 55 = 305 and 360 - 30 = 330.
    EXPECT_EQ(wxPoint(305, 10), frame->getMinimizeButton()->GetPosition());
    EXPECT_EQ(wxPoint(330, 10), frame->getCloseButton()->GetPosition());
}

TEST_F(TitledWindowTest, WindowsShareTheirTitlePictures)
{
    std::unique_ptr<CountingFrame> other(new CountingFrame(wxSize(200, 100)));
    // Goes through both getters by member pointer, to make the same comparison for each button.
    for (wxWindow* (CountingFrame::*button)() const : {&CountingFrame::getMinimizeButton, &CountingFrame::getCloseButton}) {
        const auto* mine = dynamic_cast<wxBitmapButton*>((frame->*button)());
        const auto* theirs = dynamic_cast<wxBitmapButton*>((other.get()->*button)());
        ASSERT_TRUE(mine && theirs);
        // Two empty bitmaps would also count as the same, so a loaded picture is required first.
        ASSERT_TRUE(mine->GetBitmapLabel().IsOk());
        // IsSameAs compares the shared data behind the bitmaps and not their pixels, so a second
        // copy loaded from the same picture would fail.
        EXPECT_TRUE(mine->GetBitmapLabel().IsSameAs(theirs->GetBitmapLabel())) << "loaded once per process";
        EXPECT_TRUE(mine->GetBitmapCurrent().IsSameAs(theirs->GetBitmapCurrent()));
    }
}

TEST_F(TitledWindowTest, TitleButtonMaskByTheTable)
{
    // Bit 1 stands for the minimise button and bit 2 for the close button; mask 2 hides the first
    // and shows the second. The last step, from 3 to 2, takes away one button while the other
    // stays.
    const int masks[] = {0, 1, 2, 3, 2};
    for (int mask : masks) {
        SCOPED_TRACE(mask);
        frame->showTitleButtons(mask);
        EXPECT_EQ(mask, frame->getTitleButtons());
        EXPECT_EQ((mask & 1) != 0, frame->getMinimizeButton()->IsShown());
        EXPECT_EQ((mask & 2) != 0, frame->getCloseButton()->IsShown());
    }
}

TEST_F(TitledWindowTest, MinimiseButtonMinimisesAndCloseButtonDestroys)
{
    pushButton(frame->getMinimizeButton());
    EXPECT_EQ(1, frame->minimizeCalls);

    bool destroyed = false;
    frame->Bind(wxEVT_DESTROY, [&destroyed](wxWindowDestroyEvent& event) {
        destroyed = true;
        event.Skip();
    });
    int reachedParent = 0;
    // Button events travel up to the parent, so this handler would count the click if the frame
    // did not stop it after acting on it.
    frame->Bind(wxEVT_BUTTON, [&reachedParent](wxCommandEvent&) { ++reachedParent; });
    pushButton(frame->getCloseButton());
    EXPECT_FALSE(frame->IsShown()) << "hidden at once";
    EXPECT_FALSE(frame->isScreenPaintTimerEnabled());
    EXPECT_EQ(0, reachedParent) << "the close click goes no further";
    runIdle();
    EXPECT_TRUE(destroyed);
    // Tells TearDown that there is no frame left to destroy.
    frame = nullptr;
}

TEST_F(TitledWindowTest, WhenNoButtonIsMadeTheWindowHasNoTitleButtons)
{
    struct NothingMaker : qzSkinButtonMaker
    {
        wxWindow* makeButton(const qzSkinButtonRequest&) override { return nullptr; }
    } nothing;
    std::unique_ptr<CountingFrame> bare(new CountingFrame(wxSize(100, 80), nothing));
    EXPECT_EQ(nullptr, bare->getMinimizeButton());
    EXPECT_EQ(nullptr, bare->getCloseButton());
    // Asks for both buttons; with none made, the mask reported afterwards has to stay 0.
    bare->showTitleButtons(3);
    EXPECT_EQ(0, bare->getTitleButtons());
    // Resizing normally moves the buttons, so this passes through that path with both pointers
    // null.
    bare->SetSize(150, 80);
}

TEST_F(TitledWindowTest, BackgroundByTheTable)
{
    struct BackgroundCase
    {
        const char* name;
        wxBrush brush;
        wxBitmap bitmap;
        Pixel left;
        Pixel right;
    };
    const Pixel halfBlack{0, 0, 0, 127};
    // The last case sets a brush and a picture together, which shows that the picture wins over
    // the brush.
    const BackgroundCase cases[] = {
        {"nothing set: black at half opacity", wxBrush(), wxBitmap(), halfBlack, halfBlack},
        {"a brush", wxBrush(wxColour(0, 0, 255, 255)), wxBitmap(), premultiplied(wxColour(0, 0, 255, 255)),
         premultiplied(wxColour(0, 0, 255, 255))},
        {"a picture, stretched over the window", wxBrush(wxColour(0, 0, 255, 255)),
         twoColourBitmap(wxColour(255, 0, 0, 255), wxColour(0, 255, 0, 255)), premultiplied(wxColour(255, 0, 0, 255)),
         premultiplied(wxColour(0, 255, 0, 255))},
    };
    frame->showTitleButtons(0);
    for (const BackgroundCase& c : cases) {
        SCOPED_TRACE(c.name);
        frame->setBackgroundBrush(c.brush);
        // Brush and picture are both set in each round, even when empty, so nothing is left over
        // from the case before.
        frame->setBackgroundBitmap(c.bitmap);
        frame->refreshRect(frame->GetClientRect(), true, false);
        const wxBitmap& buffer = *frame->paintBuffer().bufferBitmap;
        // The buffer is read without pumping events, so refreshRect has to paint before it
        // returns. The comparison allows a small difference, as stretching may shift a colour
        // slightly.
        EXPECT_TRUE(isNear(c.left, pixelAt(buffer, 75, 100))) << describe(pixelAt(buffer, 75, 100));
        EXPECT_TRUE(isNear(c.right, pixelAt(buffer, 225, 100))) << describe(pixelAt(buffer, 225, 100));
    }
}

TEST_F(TitledWindowTest, ChangedBackgroundShowsOnTheNextRepaint)
{
    frame->showTitleButtons(0);
    // Can be held through the growth to 400 because the frame resizes this bitmap object and does
    // not replace it.
    const wxBitmap& buffer = *frame->paintBuffer().bufferBitmap;
    auto repaint = [&] { frame->refreshRect(frame->GetClientRect(), true, false); };
    // The cases build on one another and their order matters: the blue brush of the first is still
    // set under the picture and shows again when the last one takes the picture away.
    const struct
    {
        const char* name;
        std::function<void()> change;
        wxPoint probe;
        Pixel expected;
    } cases[] = {
        {"a brush", [&] { frame->setBackgroundBrush(wxBrush(wxColour(0, 0, 255, 255))); }, wxPoint(75, 100),
         premultiplied(wxColour(0, 0, 255, 255))},
        {"a picture", [&] { frame->setBackgroundBitmap(twoColourBitmap(*wxRED, *wxGREEN)); }, wxPoint(225, 100),
         premultiplied(*wxGREEN)},
        {"a wider window", [&] { frame->SetSize(400, 200); }, wxPoint(375, 100), premultiplied(*wxGREEN)},
        {"the picture taken away", [&] { frame->setBackgroundBitmap(wxBitmap()); }, wxPoint(225, 100),
         premultiplied(wxColour(0, 0, 255, 255))},
    };
    // Paints the default background first, so the first change has to replace something already
    // painted.
    repaint();
    for (const auto& c : cases) {
        c.change();
        repaint();
        EXPECT_TRUE(isNear(c.expected, pixelAt(buffer, c.probe.x, c.probe.y)))
            << c.name << ": " << describe(pixelAt(buffer, c.probe.x, c.probe.y));
    }
}
