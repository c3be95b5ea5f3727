// The picture control: preparing its bitmaps, the frame colour of each state, and enlarging.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "ControlTestSupport.h"
#include "toolkit/qzStaticBitmap.h"
#include "toolkit/qzTransGeometry.h"

using namespace painttest;
using namespace controltest;

namespace {

const wxColour kPicture(200, 120, 40, 255);
const wxColour kNormal(255, 0, 0, 255), kHover(0, 255, 0, 255), kPressed(0, 0, 255, 255);
const wxColour kFill(255, 255, 255, 255);

// A caller's picture (a thumbnail): one flat colour, so every drawn pixel is known.
wxBitmap picture(const wxSize& size)
{
    wxImage image(size);
    image.SetRGB(wxRect(size), kPicture.Red(), kPicture.Green(), kPicture.Blue());
    return wxBitmap(image, 32);
}

// Records the area of each paint, and lets a test say where the mouse is.
class ProbeBitmap : public qzStaticBitmap
{
public:
    ProbeBitmap(TestTopWindow* top, const wxRect& rect, const wxBitmap& bitmap)
        : qzStaticBitmap(top, true, top, wxID_ANY, bitmap, rect.GetPosition(), rect.GetSize())
    {
    }
    // A pointer and not a value, so a test can change the answer by assigning to its own bool;
    // while it is null, the control's own answer stands.
    bool isMouseOver() override { return mouseOver ? *mouseOver : qzStaticBitmap::isMouseOver(); }
    const bool* mouseOver = nullptr;
    wxRegion lastPaint;

protected:
    void onPaintAction(qzPaintActionEvent& event) override
    {
        // The region is copied before the base class paints, and each paint overwrites the last,
        // so lastPaint holds just the most recent area. Without a paint region the old value
        // stays.
        wxRegion* paint = nullptr;
        if (getPaintRegion(paint))
            lastPaint = *paint;
        qzStaticBitmap::onPaintAction(event);
    }
};

class StaticBitmapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        top = new TestTopWindow(wxSize(200, 150));
        top->Show();
    }
    void TearDown() override
    {
        // The simulated mouse leaves first and the pending events run last, as Destroy may put the
        // deletion off until events are handled.
        leave(top);
        top->Destroy();
        runPendingEvents();
    }
    // The default picture is twice as wide as high, so fitting it into a square control differs
    // from stretching it. The colours are set before the refresh, so that they are in the buffer
    // when a test reads its first pixel.
    ProbeBitmap* make(const wxRect& rect, const wxBitmap& bitmap = picture(wxSize(100, 50)))
    {
        ProbeBitmap* control = new ProbeBitmap(top, rect, bitmap);
        control->setNormalBorderColour(kNormal);
        control->setHoverBorderColour(kHover);
        control->setPressedBorderColour(kPressed);
        control->setBackgroundBrush(wxBrush(kFill));
        top->refreshRect(wxRect(0, 0, 200, 150), true, false);
        repaint(top);  // the first native paint requests of the new window
        return control;
    }
    // Takes a point relative to the control and reads the top window's buffer, not the screen: for
    // a control at (20, 20), the point (0, 30) is buffer pixel (20, 50).
    Pixel at(wxWindow* control, int x, int y) { return pixelAt(top->buffer(), rectInTop(control).x + x, rectInTop(control).y + y); }

    TestTopWindow* top = nullptr;
};

}  // namespace

TEST(FitImageTest, FitsKeepingTheAspectRatio)
{
    const struct
    {
        // The smaller of the two ratios decides: 100x50 into 60x60 has 0.6 and 1.2, so it becomes
        // 60x30. A fraction is cut off, not rounded: 89x30 into 86x36 gives a height of 30 * 86 /
        // 89 = 28.99, and 28 is expected.
        wxSize image, target, expected;
    } cases[] = {
        {wxSize(100, 50), wxSize(60, 60), wxSize(60, 30)},
        {wxSize(50, 100), wxSize(60, 60), wxSize(30, 60)},
        {wxSize(10, 10), wxSize(60, 40), wxSize(40, 40)},  // small pictures grow
        {wxSize(60, 60), wxSize(60, 60), wxSize(60, 60)},
        {wxSize(89, 30), wxSize(86, 36), wxSize(86, 28)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, fitImage(wxImage(c.image), c.target).GetSize()) << c.image.x << "x" << c.image.y;
        EXPECT_EQ(c.expected, scaleBitmap(picture(c.image), c.target, true).GetSize());
    }
    // Without the aspect ratio the target size is taken as it is, and a null bitmap gives back an
    // invalid one.
    EXPECT_EQ(wxSize(60, 60), scaleBitmap(picture(wxSize(100, 50)), wxSize(60, 60), false).GetSize());
    EXPECT_FALSE(scaleBitmap(wxNullBitmap, wxSize(60, 60), true).IsOk());
}

TEST_F(StaticBitmapTest, UnscaledPictureIsFittedThenStretchedOverTheContent)
{
    // The stored picture is fitted to 60x30, yet drawing stretches it over the content. Centred at
    // 60x30 it would cover rows 15 to 44, and the three probed points, at rows 2, 57 and 45, would
    // miss it.
    ProbeBitmap* control = make(wxRect(20, 20, 60, 60));
    EXPECT_EQ(wxSize(60, 30), control->GetBitmap().GetSize());
    for (const wxPoint& p : {wxPoint(2, 2), wxPoint(57, 57), wxPoint(30, 45)})
        EXPECT_TRUE(isNear(premultiplied(kPicture), at(control, p.x, p.y))) << p.x << "," << p.y << " "
                                                                            << describe(at(control, p.x, p.y));
    EXPECT_TRUE(isNear(premultiplied(kNormal), at(control, 0, 30))) << "frame " << describe(at(control, 0, 30));
}

TEST_F(StaticBitmapTest, ScaledPictureKeepsItsSizeCentredAndClippedToTheContent)
{
    // Built without make, which hands the picture to the constructor: here the flag is set before
    // the control first receives a picture, and the picture is then not resized. Its height of 50
    // in 60 leaves 5 rows above, so it starts at row 5, while its width of 100 overhangs by 20 on
    // either side.
    ProbeBitmap* control = new ProbeBitmap(top, wxRect(20, 20, 60, 60), wxNullBitmap);
    control->setScaleBitmap(true);
    control->setBackgroundBrush(wxBrush(kFill));
    control->SetBitmap(picture(wxSize(100, 50)));
    top->refreshRect(wxRect(0, 0, 200, 150), true, false);
    EXPECT_EQ(wxSize(100, 50), control->GetBitmap().GetSize());
    EXPECT_TRUE(isNear(premultiplied(kPicture), at(control, 1, 6))) << "top row of the centred picture";
    EXPECT_TRUE(isNear(premultiplied(kFill), at(control, 30, 3))) << "above it, the background brush";
    EXPECT_TRUE(isNear(premultiplied(kPicture), at(control, 58, 30))) << "clipped at the content's right edge";
    EXPECT_FALSE(isNear(premultiplied(kPicture), at(control, 59, 30))) << "the frame is not painted over";
}

TEST_F(StaticBitmapTest, FrameColourFollowsHoverAndPressOnTheFrameRingOnly)
{
    ProbeBitmap* control = make(wxRect(20, 20, 60, 60));
    // The steps share one control and build on each other, so their order matters: the release
    // expects the hover colour because the mouse has not left yet.
    const struct
    {
        const char* step;
        std::function<void()> act;
        wxColour frame;
    } steps[] = {
        {"hovered", [&] { hover(control, wxPoint(30, 30)); }, kHover},
        {"pressed", [&] { pressLeft(control, wxPoint(30, 30)); }, kPressed},
        {"released", [&] { releaseLeft(control, wxPoint(30, 30)); }, kHover},
        {"left", [&] { leave(control); }, kNormal},
    };
    for (const auto& s : steps) {
        control->lastPaint = wxRegion();
        s.act();
        repaint(top);
        EXPECT_TRUE(isNear(premultiplied(s.frame), at(control, 0, 30))) << s.step << " " << describe(at(control, 0, 30));
        EXPECT_TRUE(hasArea(control->lastPaint)) << s.step << ": not repainted";
        // Contains answers wxOutRegion only when no part of the inner square was in the paint
        // area, so a change of state must not repaint further in than 5 pixels. That is why
        // lastPaint is cleared before each step.
        EXPECT_EQ(wxOutRegion, control->lastPaint.Contains(wxRect(5, 5, 50, 50))) << s.step << ": beyond the ring";
        EXPECT_TRUE(isNear(premultiplied(kPicture), at(control, 30, 30))) << s.step;
    }
}

TEST_F(StaticBitmapTest, HoverEnlargesByTheMarginsAndLeavingShrinksIt)
{
    ProbeBitmap* control = make(wxRect(50, 50, 60, 60));
    bool mouseOver = false;
    control->mouseOver = &mouseOver;
    // The margins are left, top, right and bottom: x = 50 - 3, y = 50 - 4, width = 60 + 3 + 5 = 68
    // and height = 60 + 4 + 6 = 70. The 100x50 picture fitted to that size becomes 68x34.
    control->setMargins(qzMargins(3, 4, 5, 6));
    control->SetBitmap(picture(wxSize(100, 50)));

    mouseOver = true;
    hover(control, wxPoint(30, 30));
    EXPECT_TRUE(control->isEnlarged());
    EXPECT_EQ(wxRect(47, 46, 68, 70), control->GetRect());
    EXPECT_TRUE(control->isFloating());
    EXPECT_EQ(wxRect(50, 50, 60, 60), control->getContentRect(false)) << "the saved rectangle";
    EXPECT_EQ(wxSize(68, 34), control->GetBitmap().GetSize()) << "the picture prepared for the larger size";

    mouseOver = false;
    leave(control);
    EXPECT_FALSE(control->isEnlarged());
    EXPECT_EQ(wxRect(50, 50, 60, 60), control->GetRect());
    EXPECT_FALSE(control->isFloating());
    EXPECT_EQ(wxSize(60, 30), control->GetBitmap().GetSize());
}

TEST_F(StaticBitmapTest, HeldEnlargedItStaysSoUntilReleased)
{
    ProbeBitmap* control = make(wxRect(50, 50, 60, 60));
    bool mouseOver = false;
    control->mouseOver = &mouseOver;
    control->setMargins(qzMargins(5));

    // The call itself enlarges the control here, which makes it the holder: a mouse leave is
    // ignored until setEnlarged(false).
    control->setEnlarged(true);
    EXPECT_TRUE(control->isEnlarged()) << "held with the mouse elsewhere";
    leave(control);
    EXPECT_TRUE(control->isEnlarged()) << "a mouse leave does not shrink a held control";
    control->setEnlarged(false);
    EXPECT_FALSE(control->isEnlarged());
    EXPECT_EQ(wxRect(50, 50, 60, 60), control->GetRect());

    // Now the mouse enlarges first. The later setEnlarged(true) finds the control already large
    // and does not take over, so the mouse leave shrinks it.
    mouseOver = true;
    hover(control, wxPoint(10, 10));
    control->setEnlarged(true);
    mouseOver = false;
    leave(control);
    EXPECT_FALSE(control->isEnlarged()) << "enlarged by the mouse, it is not held by a later call";
}

TEST_F(StaticBitmapTest, WithoutMarginsHoverNeverResizes)
{
    ProbeBitmap* control = make(wxRect(50, 50, 60, 60));
    // The mouse counts as over the control, so it is the missing margins that keep it from
    // growing.
    bool mouseOver = true;
    control->mouseOver = &mouseOver;
    hover(control, wxPoint(10, 10));
    EXPECT_FALSE(control->isEnlarged());
    EXPECT_EQ(wxRect(50, 50, 60, 60), control->GetRect());
}

TEST_F(StaticBitmapTest, DisplayRectangleOnScreenByTheTable)
{
    ProbeBitmap* control = make(wxRect(50, 50, 60, 60));
    control->setMargins(qzMargins(3, 4, 5, 6));
    const wxRect normal = control->GetScreenRect();
    const wxRect larger(normal.x - 3, normal.y - 4, normal.width + 8, normal.height + 10);
    const struct
    {
        const char* name;
        bool enlarged;  // the control's state
        bool asked;     // the state asked about
        wxRect expected;
    } cases[] = {
        {"normal, as it is", false, false, normal},
        {"normal, as it would be enlarged", false, true, larger},
        {"enlarged, as it is", true, true, larger},
        {"enlarged, as it would be back", true, false, normal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is set and confirmed first, as the table asks for both rectangles in both
        // states: the answer has to follow the argument, not the present size.
        control->setEnlarged(c.enlarged);
        ASSERT_EQ(c.enlarged, control->isEnlarged());
        EXPECT_EQ(c.expected, control->getDisplayRect(c.asked));
    }
    control->setEnlarged(false);
}

TEST_F(StaticBitmapTest, RoundCornersLeaveTheCornersToWhatLiesBeneath)
{
    const Pixel beneath = premultiplied(wxColour(0, 0, 255, 255));  // the test window's own background
    const struct
    {
        const char* name;
        bool round;
        wxPoint probe;
        Pixel expected;
    } cases[] = {
        {"square corner: the frame", false, wxPoint(0, 0), premultiplied(kNormal)},
        {"round corner: what lies beneath", true, wxPoint(1, 1), beneath},
        {"round, the frame along the edge", true, wxPoint(0, 30), premultiplied(kNormal)},
        {"round, the picture inside", true, wxPoint(30, 30), premultiplied(kPicture)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeBitmap* control = make(wxRect(20, 20, 60, 60));
        control->setRoundCorner(c.round, 12);
        // make painted before the corner setting was known, so the buffer has to be refreshed once
        // more for it to show.
        top->refreshRect(wxRect(0, 0, 200, 150), true, false);
        EXPECT_TRUE(isNear(c.expected, at(control, c.probe.x, c.probe.y))) << describe(at(control, c.probe.x, c.probe.y));
        control->Destroy();
        runPendingEvents();
    }
}
