// A panel's filled, framed and rounded area, drawn by the toolkit straight into the buffer: what each pixel
// becomes over the window's opaque blue, and the rounded box's coverage.
#include <gtest/gtest.h>

#include "PaintTestSupport.h"
#include "toolkit/qzRoundedBox.h"

using namespace painttest;

namespace {

const wxColour kBlue(0, 0, 255, 255);  // the test window's background

// Source-over of colour, covering share/255 of the pixel, onto an opaque pixel.
Pixel over(const wxColour& colour, const Pixel& beneath, int share = 255)
{
    // The share scales the alpha before the colour is premultiplied. Red at alpha 128 over opaque
    // blue gives a top of 128 red and 128 alpha, leaves 127 for what is beneath, and ends as blue
    // 127, red 128, alpha 255.
    const Pixel top = premultiplied(wxColour(colour.Red(), colour.Green(), colour.Blue(), colour.Alpha() * share / 255));
    const int remaining = 255 - top.a;
    return Pixel{top.b + beneath.b * remaining / 255, top.g + beneath.g * remaining / 255,
                 top.r + beneath.r * remaining / 255, top.a + beneath.a * remaining / 255};
}

// Gives each test a shown window with one panel at (20, 20), 60x40 in size. Tests set the panel's
// look, repaint, and read the result from the window's buffer.
class FramedAreaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        top = new TestTopWindow(wxSize(200, 150));
        panel = new qzTransPanel(top, true, top, wxID_ANY, kPanel.GetPosition(), kPanel.GetSize());
        top->Show();
    }
    // Deleting the window also deletes the panel, which is its child.
    void TearDown() override { delete top; }

    void repaint() { top->refreshRect(top->GetClientRect(), true, false); }
    // A pixel of the panel, in its own coordinates.
    Pixel at(int x, int y) { return pixelAt(top->buffer(), kPanel.x + x, kPanel.y + y); }

    const wxRect kPanel{wxPoint(20, 20), wxSize(60, 40)};
    TestTopWindow* top = nullptr;
    qzTransPanel* panel = nullptr;
};

}  // namespace

TEST_F(FramedAreaTest, TranslucentFillAndFrameAreComposedOverWhatLiesBeneath)
{
    const wxColour fill(255, 0, 0, 128), frame(0, 255, 0, 200);
    const Pixel blue = premultiplied(kBlue);
    // Where the frame runs, the expected colour is the frame over blue, not over the fill, so the
    // fill must stop at the frame's inner edge. A frame of width 3 takes the columns 0 to 2, and
    // the fill begins at 3. The last pixel of the panel is (59, 39).
    const struct
    {
        const char* name;
        wxPen pen;
        wxBrush brush;
        wxPoint probe;
        Pixel expected;
    } cases[] = {
        {"inside", wxPen(frame), wxBrush(fill), wxPoint(30, 20), over(fill, blue)},
        {"left edge", wxPen(frame), wxBrush(fill), wxPoint(0, 20), over(frame, blue)},
        {"bottom right edge", wxPen(frame), wxBrush(fill), wxPoint(59, 39), over(frame, blue)},
        {"inside a wide frame", wxPen(frame, 3), wxBrush(fill), wxPoint(2, 20), over(frame, blue)},
        {"right inside a wide frame", wxPen(frame, 3), wxBrush(fill), wxPoint(3, 20), over(fill, blue)},
        {"no frame", *wxTRANSPARENT_PEN, wxBrush(fill), wxPoint(0, 20), over(fill, blue)},
        {"no fill", wxPen(frame), *wxTRANSPARENT_BRUSH, wxPoint(30, 20), blue},
        {"no fill, its frame", wxPen(frame), *wxTRANSPARENT_BRUSH, wxPoint(30, 0), over(frame, blue)},
    };
    // All cases share one panel, so the pen and the brush are both set each time and nothing is
    // left from the case before.
    for (const auto& c : cases) {
        panel->setBorderPen(c.pen);
        panel->setBackgroundBrush(c.brush);
        repaint();
        EXPECT_TRUE(isNear(c.expected, at(c.probe.x, c.probe.y), 1))
            << c.name << ": " << describe(at(c.probe.x, c.probe.y)) << " instead of " << describe(c.expected);
    }
}

TEST_F(FramedAreaTest, RoundedCornersLeaveTheCornerAsItWasAndSmoothTheCurve)
{
    panel->setBorderPen(*wxTRANSPARENT_PEN);
    panel->setBackgroundBrush(wxBrush(wxColour(255, 0, 0, 255)));
    panel->setRoundCorner(true);
    panel->setCornerRadius(10);
    repaint();
    const Pixel blue = premultiplied(kBlue), red = premultiplied(*wxRED);
    // The four outermost pixels lie outside the curve and must keep the window's blue exactly.
    for (const wxPoint& corner : {wxPoint(0, 0), wxPoint(59, 0), wxPoint(0, 39), wxPoint(59, 39)})
        EXPECT_EQ(blue, at(corner.x, corner.y)) << corner.x << "," << corner.y;
    EXPECT_EQ(red, at(10, 0)) << "the straight edge starts where the curve ends";
    EXPECT_EQ(red, at(5, 5)) << "inside the curve";
    // On the curve, about 45 degrees out: partly red, and alike in every corner.
    const Pixel curve = at(2, 3);
    EXPECT_TRUE(curve.r > 0 && curve.r < 255 && curve.b > 0) << describe(curve);
    // The mirrored points follow from the size of 60x40: 59 - 2 = 57 and 39 - 3 = 36.
    EXPECT_EQ(curve, at(57, 3));
    EXPECT_EQ(curve, at(2, 36));
    EXPECT_EQ(curve, at(57, 36));
}

TEST_F(FramedAreaTest, OnlyThePaintRegionIsDrawn)
{
    panel->setBackgroundBrush(wxBrush(wxColour(255, 0, 0, 255)));
    repaint();
    // The first repaint left the whole panel red. Now only its left 30 columns are asked for, so x
    // = 15 turns green and x = 45 has to stay red, even though the brush has changed for the whole
    // panel.
    panel->setBackgroundBrush(wxBrush(wxColour(0, 255, 0, 255)));
    panel->refreshRect(wxRect(0, 0, 30, 40), true, false);
    EXPECT_EQ(premultiplied(*wxGREEN), at(15, 20));
    EXPECT_EQ(premultiplied(*wxRED), at(45, 20)) << "drawn outside the region asked for";
}

TEST(RoundedBox, CoverageIsWholeOnStraightPartsNoneOutsideAndTheRadiusFitsTheBox)
{
    // With a radius of 0 the box covers x 5 to 14 and y 5 to 8 in full, corners included.
    const qzRoundedBox square(wxRect(5, 5, 10, 4), 0);
    // A radius of 100 cannot fit a height of 4 and is cut down to half of it, 2. The comparison of
    // the masks below relies on this.
    const qzRoundedBox pill(wxRect(0, 0, 10, 4), 100);
    const struct
    {
        const char* name;
        const qzRoundedBox& box;
        int x, y;
        int expected;
    } cases[] = {
        {"square corner", square, 5, 5, 255}, {"square far corner", square, 14, 8, 255},
        {"left of square", square, 4, 6, 0},  {"below square", square, 10, 9, 0},
        {"pill middle", pill, 5, 0, 255},     {"right of pill", pill, 10, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.box.coverage(c.x, c.y)) << c.name;
    EXPECT_EQ(qzRoundedBox(wxRect(0, 0, 10, 4), 2).mask(), pill.mask()) << "a radius past half the height";
    const std::vector<unsigned char> mask = pill.mask();
    // The mask has one byte for each pixel of the 10x4 box, row after row, so pixel (x, y) is at y
    // * 10 + x.
    ASSERT_EQ(40u, mask.size());
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(pill.coverage(x, y), mask[y * 10 + x]) << x << "," << y;
    }
    // One pixel smaller on each side, it covers x 1 to 8 and y 1 to 2. Cutting it out of the pill
    // leaves a frame one pixel wide.
    const qzRoundedBox inner(wxRect(1, 1, 8, 2), 1);
    const std::vector<unsigned char> ring = pill.maskWithout(inner);
    // The ring keeps the layout of the outer box: (5, 1) falls inside the inner box and (5, 0) on
    // the frame above it.
    EXPECT_EQ(0, ring[1 * 10 + 5]) << "the inner box is cut out";
    EXPECT_EQ(255, ring[0 * 10 + 5]) << "the ring keeps what the inner box does not cover";
}
