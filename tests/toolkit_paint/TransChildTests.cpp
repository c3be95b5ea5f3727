// Child objects: clip windows, delayed repaints of system requests, and the panel's own painting.
#include <gtest/gtest.h>

#include "PaintTestSupport.h"
#include "toolkit/qzAlphaBuffer.h"

using namespace painttest;

namespace {

// The windows are nested as top, a, b. Panel b starts at (10, 10) in a and so at (30, 30) in top,
// covering 30 to 49 there. The window is already shown, and the log is cleared after that so tests
// see only their own paints.
class TransChildTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        top = new TestTopWindow(wxSize(200, 150));
        a = new RecordingPanel("a", top, top, wxRect(20, 20, 50, 50));
        b = new RecordingPanel("b", a, a, wxRect(10, 10, 20, 20));
        top->Show();
        paintLog().clear();
    }
    void TearDown() override { delete top; }

    // The clip window is a plain child of top, so rect is in top-level coordinates, and top
    // deletes it unless the test destroys it earlier.
    wxWindow* clipWindowAt(const wxRect& rect) { return new wxWindow(top, wxID_ANY, rect.GetPosition(), rect.GetSize()); }

    TestTopWindow* top = nullptr;
    RecordingPanel* a = nullptr;
    RecordingPanel* b = nullptr;
};

}  // namespace

// Clip rectangles are in top's coordinates, results in a's: a clip from (40, 40) starts at (20,
// 20) in a and leaves 50 - 20 = 30 pixels each way. Without any overlap the result is a one-pixel
// region at (-10000, -10000), not an empty one. Panel a ends at x = 69, so a clip starting at 70
// shares no pixel with it.
TEST_F(TransChildTest, VisibleRegionIsBoundedByTheClipWindows)
{
    const struct
    {
        const char* name;
        wxRect clip;
        wxRect expected;
    } cases[] = {
        {"covering clip", wxRect(0, 0, 200, 150), wxRect(0, 0, 50, 50)},
        {"partial clip", wxRect(40, 40, 100, 100), wxRect(20, 20, 30, 30)},
        {"clip beside the child", wxRect(100, 100, 20, 20), wxRect(-10000, -10000, 1, 1)},
        {"clip touching the edge", wxRect(70, 20, 20, 20), wxRect(-10000, -10000, 1, 1)},
    };
    for (const auto& c : cases) {
        wxWindow* clip = clipWindowAt(c.clip);
        a->addClipWindow(clip);
        EXPECT_EQ(c.expected, a->getVisibleRegion().GetBox()) << c.name;
        // The true makes the removal recursive, so b lets go of the clip window too before it is
        // destroyed.
        a->removeClipWindow(clip, true);
        clip->Destroy();
    }
    EXPECT_EQ(wxRect(0, 0, 50, 50), a->getVisibleRegion().GetBox()) << "without clip windows";
}

TEST_F(TransChildTest, ClipWindowsReachChildrenBeforeAndAfterTheyAreAdded)
{
    wxWindow* clip = clipWindowAt(wxRect(0, 0, 40, 40));
    a->addClipWindow(clip);
    // Being a local object, this panel is destroyed at the end of the test, before TearDown()
    // deletes its parent.
    RecordingPanel later("later", a, a, wxRect(0, 0, 30, 30));
    // The clip ends at 40 in top. Panel b starts at 30 there and keeps 10 pixels, while later
    // starts at 20 and keeps 20.
    EXPECT_EQ(wxRect(0, 0, 10, 10), b->getVisibleRegion().GetBox());
    EXPECT_EQ(wxRect(0, 0, 20, 20), later.getVisibleRegion().GetBox());

    a->removeClipWindow(clip, false);
    EXPECT_EQ(wxRect(0, 0, 50, 50), a->getVisibleRegion().GetBox());
    EXPECT_EQ(wxRect(0, 0, 10, 10), b->getVisibleRegion().GetBox()) << "not recursive: the child keeps it";
}

TEST_F(TransChildTest, FullyClippedChildIsNotPainted)
{
    a->addClipWindow(clipWindowAt(wxRect(150, 100, 20, 20)));
    a->refreshRect(wxRect(0, 0, 50, 50), true, false);
    // Neither a nor its child b, nor top beneath them, runs a paint action.
    EXPECT_TRUE(paintLog().empty());
}

TEST_F(TransChildTest, DelayRefreshCollectsSystemRequestsInTopLevelCoordinates)
{
    // An empty region and a rectangle without size must both leave the delay region empty.
    b->delayRefresh(wxRegion());
    b->delayRefresh(wxRegion(wxRect(5, 5, 0, 0)));
    EXPECT_TRUE(top->delayRegion().IsEmpty());

    b->delayRefresh(wxRegion(wxRect(0, 0, 5, 5)));
    a->delayRefresh(wxRegion(wxRect(40, 40, 5, 5)));
    // GetBox() bounds both requests: (30, 30, 5, 5) from b and (60, 60, 5, 5) from a span 30 to
    // 65, which is 35.
    EXPECT_EQ(wxRect(30, 30, 35, 35), top->delayRegion().GetBox());
    EXPECT_TRUE(paintLog().empty()) << "nothing is painted before the tick";
}

TEST_F(TransChildTest, FlushDelayRefreshRepaintsAndPushesOnlyWhenSomethingWaits)
{
    PushCounter pushes;
    b->flushDelayRefresh();
    EXPECT_EQ(0, pushes.count());
    EXPECT_TRUE(paintLog().empty());

    b->delayRefresh(wxRegion(wxRect(0, 0, 5, 5)));
    b->flushDelayRefresh();
    // The flush is called on the innermost panel but paints from the top window down, with one
    // push for all three.
    EXPECT_EQ((std::vector<std::string>{"top", "a", "b"}), paintLog());
    EXPECT_EQ(1, pushes.count());
    EXPECT_TRUE(top->delayRegion().IsEmpty());
}

TEST_F(TransChildTest, PanelPaintsBrushWithBorderOrOnlyItsBitmap)
{
    wxBitmap picture;
    createAlphaBuffer(picture, wxSize(8, 8));
    fillRect(picture, wxRect(0, 0, 8, 8), wxColour(255, 255, 0, 255));
    a->setBorderPen(wxPen(wxColour(255, 255, 255, 255)));
    a->setBackgroundBrush(wxBrush(wxColour(0, 255, 0, 255)));
    a->refreshRect(wxRect(0, 0, 50, 50), true, false);
    // The samples use 60 because b covers 30 to 49 in top and would hide a's own painting there.
    EXPECT_EQ(premultiplied(wxColour(0, 255, 0, 255)), pixelAt(top->buffer(), 60, 60));
    // The border lies on the panel's outermost pixels on every side, the brush right inside it.
    const struct
    {
        const char* side;
        wxPoint edge;
        wxPoint inside;
    } sides[] = {{"left", wxPoint(20, 60), wxPoint(21, 60)},
                 {"right", wxPoint(69, 60), wxPoint(68, 60)},
                 {"top", wxPoint(60, 20), wxPoint(60, 21)},
                 {"bottom", wxPoint(60, 69), wxPoint(60, 68)}};
    for (const auto& side : sides) {
        EXPECT_EQ(premultiplied(*wxWHITE), pixelAt(top->buffer(), side.edge.x, side.edge.y)) << side.side;
        EXPECT_EQ(premultiplied(wxColour(0, 255, 0, 255)), pixelAt(top->buffer(), side.inside.x, side.inside.y))
            << side.side;
    }
    auto borderAtLeftEdge = [&] { return pixelAt(top->buffer(), 20, 60) == premultiplied(*wxWHITE); };

    a->setBackgroundBitmap(picture);
    a->refreshRect(wxRect(0, 0, 50, 50), true, false);
    // This point is (40, 40) in a, outside a single 8 x 8 picture at its corner, so the bitmap has
    // to cover the whole panel. The brush and pen are still set but must not show.
    EXPECT_EQ(premultiplied(wxColour(255, 255, 0, 255)), pixelAt(top->buffer(), 60, 60));
    EXPECT_FALSE(borderAtLeftEdge()) << "border drawn over the bitmap";
    EXPECT_EQ(premultiplied(wxColour(255, 255, 0, 255)), pixelAt(top->buffer(), 21, 60));
}
