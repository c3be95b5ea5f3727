// The paint DC's buffer, origin and clip, and the convertor of system paint requests.
#include <gtest/gtest.h>
#include <memory>
#include <wx/msw/wrapwin.h>

#include "PaintTestSupport.h"
#include "toolkit/qzPaintDC.h"

using namespace painttest;

namespace {

class PaintDCTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        top = new TestTopWindow(wxSize(200, 150));
        page = new RecordingPanel("page", top, top, wxRect(20, 10, 120, 100));
        // item's corner lies at (20,10) + (30,40) = (50,50) in the window, so buffer pixel (55,55)
        // is item's (5,5).
        item = new RecordingPanel("item", page, page, wxRect(30, 40, 50, 30));
        top->Show();
        paintLog().clear();
    }
    void TearDown() override { delete top; }

    void systemPaint(wxWindow* window)
    {
        // UpdateWindow makes Windows send WM_PAINT straight to the window procedure, so the
        // request is handled when this returns. It sends nothing without an update region, hence
        // the InvalidateRect first.
        HWND hwnd = static_cast<HWND>(window->GetHWND());
        ::InvalidateRect(hwnd, nullptr, FALSE);
        ::UpdateWindow(hwnd);
    }

    TestTopWindow* top = nullptr;
    RecordingPanel* page = nullptr;
    RecordingPanel* item = nullptr;
};

}  // namespace

TEST_F(PaintDCTest, OriginPlacesClientCoordinatesInTheSelectedBuffer)
{
    StubBufferObject pageBuffer(page, wxPoint(3, 4));
    struct Case
    {
        const char* name;
        qzTransCommonObject* object;
        wxWindow* window;
        bool pageOwnsBuffer;
        wxPoint expected;
    };
    // The origin is the window's place in the chosen buffer, less the owner's scroll offset, plus
    // the offset passed in. item gives (51,52) in the shared buffer and (28,38) in page's own;
    // page in its own buffer gives (-2,-2).
    const Case cases[] = {
        {"top-level window", top, top, false, wxPoint(0, 0)},
        {"child in the shared buffer", item, item, false, wxPoint(50 + 1, 50 + 2)},
        {"child in its owner's buffer", item, item, true, wxPoint(30 - 3 + 1, 40 - 4 + 2)},
        {"owner in its own buffer", page, page, true, wxPoint(-3 + 1, -4 + 2)},
    };
    for (const Case& c : cases) {
        page->setBufferPaintingMode(c.pageOwnsBuffer ? ETBPM_OWN_BUFFER : ETBPM_PARENT_BUFFER, &pageBuffer);
        qzPaintDC dc(c.object, c.window);
        dc.setBufferOrigin(1, 2);
        EXPECT_EQ(c.expected, dc.getOrigin()) << c.name;
        wxBitmap* expectedBuffer = c.pageOwnsBuffer ? page->getBufferPaintingData().ownBuffer.get() : &top->buffer();
        EXPECT_EQ(expectedBuffer, dc.getBuffer().get()) << c.name;
    }
}

TEST_F(PaintDCTest, ClipToPaintRegionBoundsTheGraphicsContext)
{
    item->setPaintRegion(wxRegion(wxRect(0, 0, 10, 10)));
    {
        qzPaintDC dc(item, item);
        dc.setBufferOrigin(0, 0);
        dc.clipToPaintRegion(false);
        // gc is declared last and so destroyed before dc; the scope ends both before the pixels
        // are read.
        std::unique_ptr<wxGraphicsContext> gc = dc.createGraphicsContext();
        gc->SetBrush(wxBrush(wxColour(0, 255, 0, 255)));
        gc->DrawRectangle(0, 0, 50, 30);
    }
    EXPECT_EQ(premultiplied(wxColour(0, 255, 0, 255)), pixelAt(top->buffer(), 55, 55));
    // This is item's (15,15), inside the rectangle drawn but outside the 10x10 region, so the clip
    // alone keeps it empty.
    EXPECT_EQ((Pixel{0, 0, 0, 0}), pixelAt(top->buffer(), 65, 65)) << "drawn outside the paint region";
}

TEST_F(PaintDCTest, ClearToTransparentClearsOnlyTheClip)
{
    // Fills the buffer first, so the pixel outside the region has content that a clearing without
    // the clip would wipe.
    top->refreshRect(wxRect(0, 0, 200, 150), true, false);
    item->setPaintRegion(wxRegion(wxRect(0, 0, 10, 10)));
    {
        qzPaintDC dc(item, item);
        dc.setBufferOrigin(0, 0);
        dc.clipToPaintRegion(true);
        dc.clearToTransparent();
    }
    EXPECT_EQ((Pixel{0, 0, 0, 0}), pixelAt(top->buffer(), 55, 55));
    EXPECT_NE(0, pixelAt(top->buffer(), 65, 65).a);
}

TEST_F(PaintDCTest, PaintRegionIsEmptiedAtTheEndUnlessKept)
{
    for (bool keep : {false, true}) {
        // Set anew on each pass, since the DC of the pass before has emptied it.
        item->setPaintRegion(wxRegion(wxRect(0, 0, 10, 10)));
        {
            qzPaintDC dc(item, item);
            dc.setClearPaintRegion(!keep);
        }
        wxRegion* region = nullptr;
        item->getPaintRegion(region);
        EXPECT_EQ(keep, !region->IsEmpty()) << "keep " << keep;
    }
}

TEST_F(PaintDCTest, ConvertorDropsSkippedRequestsThenDelaysTheNext)
{
    // Two requests use up the skip count and delay nothing; the third is delayed, giving 0, 0, 1.
    // The delayed area is the whole 50x30 item at its place in the window.
    item->setPaintSkipCount(2);
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        systemPaint(item);
        seen.push_back(item->delayRefreshCount);
    }
    EXPECT_EQ((std::vector<int>{0, 0, 1}), seen);
    EXPECT_EQ(0, item->getPaintSkipCount());
    EXPECT_EQ(wxRect(50, 50, 50, 30), top->delayRegion().GetBox());
    EXPECT_TRUE(paintLog().empty()) << "a system request paints nothing before the tick";
}

TEST_F(PaintDCTest, ConvertorEnabledTwiceConvertsOnce)
{
    // The panel's convertor is already on, as the test above relies on. If this bound a second
    // handler, one request would be delayed twice and the count would be 2.
    item->enablePaintConvertor(item, true);
    systemPaint(item);
    EXPECT_EQ(1, item->delayRefreshCount);

    item->enablePaintConvertor(item, false);
    systemPaint(item);
    EXPECT_EQ(1, item->delayRefreshCount) << "a disabled convertor still converted";
}
