// Kept pictures: a repaint with nothing changed copies the very pixels a new drawing gives, and
// anything that changes the picture (what lies beneath, the size, the object's own look) draws anew.
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <wx/panel.h>

#include "PaintTestSupport.h"
#include "toolkit/qzAlphaBuffer.h"
#include "toolkit/qzKeptPicture.h"
#include "toolkit/qzPaintDC.h"
#include "toolkit/qzSkinImage.h"

using namespace painttest;

namespace {

// Draws a translucent rounded rectangle with a border, keeping its picture; counts its drawings.
class KeepingPanel : public wxPanel, public qzTransChild
{
public:
    KeepingPanel(qzITransObject* parentObject, wxWindow* parent, const wxRect& rect, EnumPictureBlend blend)
        : wxPanel(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE),
          qzTransChild(parentObject, this, true, ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR),
          picture(blend),
          m_blend(blend)
    {
        Bind(qzEVT_PAINT_ACTION, &KeepingPanel::onPaintAction, this);
    }

    qzKeptPicture picture;
    int draws = 0;
    bool throws = false;

private:
    void onPaintAction(qzPaintActionEvent&)
    {
        if (picture.restore(this, this))
            return;
        ++draws;
        qzPaintDC dc(this, this);
        dc.setBufferOrigin(0, 0);
        dc.clipToPaintRegion(false);
        // Declared after dc and so destroyed before it, on a normal return and on an exception
        // alike: the recording ends while its DC still exists.
        qzKeptPicture::Recording keep(picture, dc);
        // The pen and brush are translucent and would mix with the pixels already in the buffer.
        // Clearing first makes the result independent of them, so this picture can stay kept when
        // the background changes.
        if (m_blend == EPB_REPLACES_BENEATH)
            dc.clearToTransparent();
        fillFramedArea(dc, GetClientRect(), 6, wxPen(wxColour(0, 0, 0, 200)), wxBrush(wxColour(255, 0, 0, 128)));
        if (throws)
            throw std::runtime_error("drawing failed");
    }

    EnumPictureBlend m_blend;
};

std::vector<Pixel> pixelsIn(const wxBitmap& bitmap, const wxRect& area)
{
    std::vector<Pixel> pixels;
    // wxRect's bottom and right are inclusive, hence the + 1: y 0 with height 130 gives bottom 129
    // and rows 0 to 129. An empty rectangle gives an empty vector.
    for (int y = area.y; y < area.GetBottom() + 1; ++y) {
        for (int x = area.x; x < area.GetRight() + 1; ++x)
            pixels.push_back(pixelAt(bitmap, x, y));
    }
    return pixels;
}

// Index of the first pixel where the two differ, -1 when they are the same.
int firstDifference(const std::vector<Pixel>& a, const std::vector<Pixel>& b)
{
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i]))
            return static_cast<int>(i);
    }
    return -1;
}

// A translucent ground panel carries two keeping panels, one blended over it and one replacing it.
// SetUp ends with a repaint, so both draws counters stand at 1 when a test begins.
class KeptPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        top = new TestTopWindow(wxSize(200, 150));
        ground = new qzTransPanel(top, true, top, wxID_ANY, wxPoint(10, 10), wxSize(180, 130));
        ground->setBackgroundBrush(wxBrush(wxColour(0, 200, 0, 160)));
        over = new KeepingPanel(ground, ground, wxRect(10, 10, 60, 50), EPB_OVER_BENEATH);
        replacing = new KeepingPanel(ground, ground, wxRect(90, 10, 60, 50), EPB_REPLACES_BENEATH);
        top->Show();
        repaintAll();
    }
    void TearDown() override { delete top; }

    void repaintAll() { top->refreshRect(top->GetClientRect(), true, false); }
    // What the buffer holds of the window.
    std::vector<Pixel> shown()
    {
        // The window can be larger than its buffer, so reading is limited to the pixels both have.
        const wxRect held = top->GetClientRect().Intersect(wxRect(top->buffer().GetSize()));
        return pixelsIn(top->buffer(), held);
    }
    // What the buffer shows when every picture is drawn anew.
    std::vector<Pixel> drawnAnew()
    {
        // Giving the ground its own brush again makes it draw anew without changing its look. The
        // repaint overwrites the buffer and raises both draws counters, so save pixels and check
        // counts before calling this.
        ground->setBackgroundBrush(ground->getBackgroundBrush());
        over->picture.forget();
        replacing->picture.forget();
        repaintAll();
        return shown();
    }

    TestTopWindow* top = nullptr;
    qzTransPanel* ground = nullptr;
    KeepingPanel* over = nullptr;
    KeepingPanel* replacing = nullptr;
};

}  // namespace

TEST_F(KeptPictureTest, RepaintWithNothingChangedCopiesWhatADrawingGives)
{
    repaintAll();
    repaintAll();
    EXPECT_EQ(1, over->draws);
    EXPECT_EQ(1, replacing->draws);
    // Saved first because drawnAnew() repaints the same buffer. C++ leaves the order of evaluating
    // arguments open, so shown() inside the comparison could read the new drawing and compare it
    // with itself.
    const std::vector<Pixel> copied = shown();
    EXPECT_EQ(-1, firstDifference(drawnAnew(), copied));
    // On the copy path onPaintAction returns before making a qzPaintDC, whose end would empty the
    // region, so restore() has to see to that itself.
    wxRegion* paint = nullptr;
    over->getPaintRegion(paint);
    EXPECT_TRUE(paint->IsEmpty()) << "a copied picture leaves its paint region behind";
}

TEST_F(KeptPictureTest, PictureOverAChangedBackgroundIsDrawnAnewAReplacingOneIsNot)
{
    ground->setBackgroundBrush(wxBrush(wxColour(0, 0, 200, 200)));
    repaintAll();
    EXPECT_EQ(2, over->draws) << "kept over a background that is gone";
    EXPECT_EQ(1, replacing->draws);
    const std::vector<Pixel> result = shown();
    EXPECT_EQ(-1, firstDifference(drawnAnew(), result));
}

TEST_F(KeptPictureTest, ForgettingOrResizingDrawsAnew)
{
    const struct
    {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"forgotten", [&] { over->picture.forget(); }},
        {"resized", [&] { over->SetSize(70, 50); }},
        {"resized back", [&] { over->SetSize(60, 50); }},
    };
    // The cases build on each other: "resized back" needs the 70x50 left by "resized", and shows
    // that returning to 60x50 does not bring the earlier picture back.
    for (const auto& c : cases) {
        const int before = over->draws;
        c.change();
        repaintAll();
        EXPECT_EQ(before + 1, over->draws) << c.name;
        repaintAll();
        EXPECT_EQ(before + 1, over->draws) << c.name << ": not kept after its drawing";
    }
    const std::vector<Pixel> result = shown();
    EXPECT_EQ(-1, firstDifference(drawnAnew(), result));
}

TEST_F(KeptPictureTest, OnlyTheAreaDrawnIsKept)
{
    // The DC clips to the paint region, so a drawing fills just the requested columns. Here 0-29
    // are drawn (draws 2); 0-19 lie inside them and are copied; 0-59 includes 30-59, which were
    // not kept (draws 3).
    over->picture.forget();
    over->refreshRect(wxRect(0, 0, 30, 50), true, false);
    EXPECT_EQ(2, over->draws);
    over->refreshRect(wxRect(0, 0, 20, 50), true, false);
    EXPECT_EQ(2, over->draws) << "a part of the kept area";
    over->refreshRect(wxRect(0, 0, 60, 50), true, false);
    EXPECT_EQ(3, over->draws) << "the right half was never kept";
    const std::vector<Pixel> result = shown();
    EXPECT_EQ(-1, firstDifference(drawnAnew(), result));
}

TEST_F(KeptPictureTest, DrawingThatFailsIsNotKept)
{
    over->picture.forget();
    over->throws = true;
    // The count rises before the throw, so draws goes from 1 to 2 here and to 3 on the next
    // repaint. Had the failed picture been kept, that repaint would copy it and stay at 2.
    EXPECT_THROW(repaintAll(), std::runtime_error);
    over->throws = false;
    repaintAll();
    EXPECT_EQ(3, over->draws);
    const std::vector<Pixel> result = shown();
    EXPECT_EQ(-1, firstDifference(drawnAnew(), result));
}

TEST_F(KeptPictureTest, PictureIsPutAtItsPlaceInAnOwnersScrolledBuffer)
{
    StubBufferObject page(ground, wxPoint(0, 6));
    ground->setBufferPaintingMode(ETBPM_OWN_BUFFER, &page);
    repaintAll();
    const int drawn = over->draws;
    const std::vector<Pixel> first = shown();
    const std::vector<Pixel> firstOwn = pixelsIn(*ground->getBufferPaintingData().ownBuffer, wxRect(0, 0, 180, 130));
    repaintAll();
    EXPECT_EQ(drawn, over->draws);
    // The shared buffer and the ground's own one are both compared, because a picture put back
    // without the scroll offset of 6 would land in the wrong rows.
    EXPECT_EQ(-1, firstDifference(first, shown()));
    EXPECT_EQ(-1, firstDifference(firstOwn, pixelsIn(*ground->getBufferPaintingData().ownBuffer, wxRect(0, 0, 180, 130))));
    // page is a local that is destroyed before TearDown deletes the ground, so the ground must let
    // go of it here.
    ground->setBufferPaintingMode(ETBPM_PARENT_BUFFER, nullptr);
}

TEST_F(KeptPictureTest, PartOutsideTheBufferIsDrawnOnceTheBufferReachesIt)
{
    // The window grew past its buffer: a panel at the right edge lies partly outside it until it grows too.
    top->SetSize(260, 150);
    ground->SetSize(240, 130);
    // edge starts at 10 + 170 = 180 in the window. With a buffer 200 wide just its columns 0-19
    // have pixels to keep; columns 20-59 lie outside.
    KeepingPanel* edge = new KeepingPanel(ground, ground, wxRect(170, 70, 60, 50), EPB_REPLACES_BENEATH);
    repaintAll();
    const int drawn = edge->draws;
    createAlphaBuffer(top->buffer(), wxSize(260, 150));
    repaintAll();
    EXPECT_EQ(drawn + 1, edge->draws) << "the part beyond the old buffer was never drawn";
    const std::vector<Pixel> shownAfterGrowth = shown();
    // drawnAnew() forgets the pictures of the two fixture panels, not this one, which would
    // otherwise be copied again.
    edge->picture.forget();
    EXPECT_EQ(-1, firstDifference(drawnAnew(), shownAfterGrowth));
}

TEST_F(KeptPictureTest, EveryChangeOfAPanelShowsOnItsNextRepaint)
{
    wxBitmap picture;
    createAlphaBuffer(picture, wxSize(8, 8));
    fillRect(picture, wxRect(0, 0, 8, 8), wxColour(255, 255, 0, 255));
    const struct
    {
        const char* name;
        std::function<void()> change;
        wxPoint probe;  // in the ground panel
    } cases[] = {
        {"brush", [&] { ground->setBackgroundBrush(wxBrush(wxColour(255, 0, 255, 255))); }, wxPoint(90, 80)},
        {"border pen", [&] { ground->setBorderPen(wxPen(wxColour(255, 255, 255, 255))); }, wxPoint(90, 0)},
        {"round corners", [&] { ground->setRoundCorner(true); }, wxPoint(0, 0)},
        {"corner radius", [&] { ground->setCornerRadius(20); }, wxPoint(5, 5)},
        {"picture", [&] { ground->setBackgroundBitmap(picture); }, wxPoint(90, 80)},
    };
    // Changes pile up from case to case, so each is judged against the pixel just before it. The
    // probes miss both child panels and show the ground itself. For the radius, (5,5) is about 21
    // from the arc's centre (20,20), just outside a radius of 20.
    for (const auto& c : cases) {
        const wxPoint at = c.probe + ground->GetPosition();
        const Pixel before = pixelAt(top->buffer(), at.x, at.y);
        c.change();
        repaintAll();
        EXPECT_FALSE(before == pixelAt(top->buffer(), at.x, at.y)) << c.name << ": the kept picture was shown";
    }
}

TEST(KeptPicturePixels, CopyAndCompareStayInsideBothBitmaps)
{
    wxBitmap small, large;
    createAlphaBuffer(small, wxSize(10, 10));
    createAlphaBuffer(large, wxSize(30, 30));
    fillRect(large, wxRect(0, 0, 30, 30), wxColour(0, 0, 255, 255));
    // The area reaches past small's corner and, moved by the offset, past large's edge as well.
    const wxRegion area(wxRect(-5, 4, 40, 40));
    // Of the area, small has x 0-9 and y 4-9. Moved by 25 that is x 25-34, cut at large's edge to
    // 25-29. large was filled opaque, so alpha 0 marks a copied pixel.
    ASSERT_TRUE(copyPixels(large, small, area, wxPoint(25, 0)));
    const struct
    {
        int x, y;
        bool copied;
    } cases[] = {{25, 4, true}, {29, 9, true}, {25, 3, false}, {24, 5, false}, {10, 10, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.copied, pixelAt(large, c.x, c.y).a == 0) << c.x << "," << c.y;

    EXPECT_TRUE(samePixels(large, small, area, wxPoint(25, 0)));
    // With offset 20 the compared columns are 20-29, and 20-24 still hold the opaque blue.
    EXPECT_FALSE(samePixels(large, small, area, wxPoint(20, 0)));
}
