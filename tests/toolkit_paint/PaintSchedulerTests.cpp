// The paint pipeline: order of painting, what is skipped, own-buffer caching, floating children,
// the record of changes and the push, and how failures leave it.
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

#include "PaintTestSupport.h"
#include "toolkit/ToBeImplementedException.h"
#include "toolkit/qzPaintScheduleEvent.h"

using namespace painttest;

namespace {

const wxColour kBlue(0, 0, 255, 255);
const wxColour kHalfRed(255, 0, 0, 128);
const wxColour kGreen(0, 255, 0, 255);

class SchedulerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        top = new TestTopWindow(wxSize(200, 150));
        // In the window a covers (20,20)-(119,99), b (30,30)-(59,59) and o (130,20)-(179,69). a
        // and b are transparent, so what lies beneath is painted first; o is opaque and needs
        // nothing beneath it.
        a = new RecordingPanel("a", top, top, wxRect(20, 20, 100, 80), true, kHalfRed);
        b = new RecordingPanel("b", a, a, wxRect(10, 10, 30, 30), true, kGreen);
        o = new RecordingPanel("o", top, top, wxRect(130, 20, 50, 50), false, kGreen);
        top->Show();
        paintLog().clear();
    }
    void TearDown() override { delete top; }

    // Sends the request straight to the window and returns once it is handled, going round
    // refreshRect so a test can pick the mode. rect is in the window's own client coordinates.
    void send(wxWindow* window, int mode, const wxRect& rect, int force = 1)
    {
        qzPaintScheduleEvent event(qzEVT_PAINT_SCHEDULE, window->GetId());
        event.setMode(mode);
        event.setRegion(wxRegion(rect));
        event.setForce(force);
        window->GetEventHandler()->ProcessEvent(event);
    }

    TestTopWindow* top = nullptr;
    RecordingPanel* a = nullptr;
    RecordingPanel* b = nullptr;
    RecordingPanel* o = nullptr;
};

// Throws from its paint action.
class ThrowingPanel : public qzTransPanel
{
public:
    ThrowingPanel(qzITransObject* parentObject, wxWindow* parent, bool withRecord)
        : qzTransPanel(parentObject, true, parent, wxID_ANY, wxPoint(5, 5), wxSize(10, 10)), m_withRecord(withRecord)
    {
    }
    bool getPaintBuffer(_paintBufferData& record) override
    {
        // Returning false makes the step that records the painted area throw too, a second failure
        // on top of the paint action's.
        return m_withRecord && qzTransPanel::getPaintBuffer(record);
    }

protected:
    void onPaintAction(qzPaintActionEvent&) override { throw std::runtime_error("paint failed"); }

private:
    bool m_withRecord;
};

}  // namespace

TEST_F(SchedulerTest, RefreshPaintsWhatLiesBeneathThenTheWindowThenItsChildren)
{
    const struct
    {
        const char* name;
        qzTransCommonObject* object;
        wxRect rect;
        std::vector<std::string> expected;
    } cases[] = {
        {"transparent panel", a, wxRect(0, 0, 100, 80), {"top", "a", "b"}},
        {"opaque panel skips its parent", o, wxRect(0, 0, 50, 50), {"o"}},
        {"area beside the child", a, wxRect(60, 50, 20, 20), {"top", "a"}},
        {"top-level window", top, wxRect(0, 0, 200, 150), {"top", "a", "b", "o"}},
        {"area wholly under an opaque child", top, wxRect(135, 25, 10, 10), {"o"}},
    };
    // b covers (10,10)-(39,39) of a, so the area at (60,50) misses it. The area at (135,25) lies
    // wholly inside opaque o, so top is left out even though the request was made on it.
    for (const auto& c : cases) {
        paintLog().clear();
        c.object->refreshRect(c.rect, true, false);
        EXPECT_EQ(c.expected, paintLog()) << c.name;
    }
}

TEST_F(SchedulerTest, ImmediateRefreshIsPaintedAndPushedOnReturnQueuedOneLater)
{
    PushCounter pushes;
    // With false the request is just queued: nothing is painted or pushed until the pending events
    // run. The push count runs on, so the immediate request below brings it to 2.
    b->refreshRect(wxRect(0, 0, 30, 30), false, false);
    EXPECT_TRUE(paintLog().empty());
    EXPECT_EQ(0, pushes.count());
    runPendingEvents();
    EXPECT_EQ((std::vector<std::string>{"top", "a", "b"}), paintLog());
    EXPECT_EQ(1, pushes.count());

    paintLog().clear();
    b->refreshRect(wxRect(0, 0, 30, 30), true, false);
    EXPECT_EQ(3u, paintLog().size());
    EXPECT_EQ(2, pushes.count());
    EXPECT_TRUE(top->copyRegion().IsEmpty()) << "the push takes the copy region";
}

TEST_F(SchedulerTest, ChangedAreaIsRecordedInTopLevelCoordinates)
{
    // With the screen painter on, the push would take the copy region before it could be read. b's
    // origin is 20+10 = 30 in both directions.
    top->enableScreenPainter(false);
    b->refreshRect(wxRect(0, 0, 30, 30), true, false);
    EXPECT_EQ(wxRect(30, 30, 30, 30), top->copyRegion().GetBox());
}

TEST_F(SchedulerTest, BufferHoldsTheLayersComposedWithAlpha)
{
    top->refreshRect(wxRect(0, 0, 200, 150), true, false);
    const wxBitmap& buffer = top->buffer();
    EXPECT_EQ(premultiplied(kBlue), pixelAt(buffer, 5, 5));
    Pixel overBlue = pixelAt(buffer, 100, 90);  // a's half red over the blue background
    // Red at alpha 128 over opaque blue leaves about 128 of red and 255 x 127/255 = 127 of blue,
    // with alpha 255; the 3 allows for rounding.
    EXPECT_TRUE(isNear(Pixel{127, 0, 128, 255}, overBlue, 3)) << describe(overBlue);
    EXPECT_EQ(premultiplied(kGreen), pixelAt(buffer, 40, 40));
}

TEST_F(SchedulerTest, RepeatedRefreshDoesNotPileUpTransparentLayers)
{
    // Each refresh repaints top's opaque blue before a. Were a laid over the old result instead,
    // the blue would sink from 127 to about 63 and then 32.
    for (int i = 0; i < 3; ++i)
        a->refreshRect(wxRect(0, 0, 100, 80), true, false);
    Pixel overBlue = pixelAt(top->buffer(), 100, 90);
    EXPECT_TRUE(isNear(Pixel{127, 0, 128, 255}, overBlue, 3)) << describe(overBlue);
}

TEST_F(SchedulerTest, UpwardRequestNeverReachesChildrenNorTheCopyRegion)
{
    // Off, so that an empty copy region means nothing was recorded, not that a push took it.
    top->enableScreenPainter(false);
    send(a, EPSM_UP, wxRect(0, 0, 100, 80));
    EXPECT_EQ((std::vector<std::string>{"top", "a"}), paintLog());
    EXPECT_TRUE(top->copyRegion().IsEmpty());
}

TEST_F(SchedulerTest, FloatingChildGetsWhatIsOverItAndHidesItFromSiblings)
{
    RecordingPanel sibling("sibling", top, top, wxRect(20, 110, 60, 30));
    // The two panels share x 50-79 and y 110-139; there the floating one gets the area and sibling
    // is not painted. The window's (60,115) is (10,15) in floating.
    RecordingPanel floating("floating", top, top, wxRect(50, 100, 60, 40));
    floating.setFloating(true);
    paintLog().clear();
    top->refreshRect(wxRect(60, 115, 10, 10), true, false);  // over both
    EXPECT_EQ((std::vector<std::string>{"top", "floating"}), paintLog());
    EXPECT_EQ(wxRect(10, 15, 10, 10), floating.lastPaintRegion.GetBox());

    paintLog().clear();
    top->refreshRect(wxRect(25, 115, 10, 10), true, false);  // over the sibling only
    EXPECT_EQ((std::vector<std::string>{"top", "sibling"}), paintLog());
}

TEST_F(SchedulerTest, RequestToAPlainChildWindowDoesNotPaintItsParent)
{
    // A plain wxWindow does not handle the request. Passed on to a, the 20x20 at plain's origin
    // would be painted at a's origin instead of at (50,40).
    wxWindow* plain = new wxWindow(a, wxID_ANY, wxPoint(50, 40), wxSize(20, 20));
    send(plain, EPSM_BOTH, wxRect(0, 0, 20, 20));
    EXPECT_TRUE(paintLog().empty()) << "the parent painted the child's coordinates as its own";
}

TEST_F(SchedulerTest, PaintRegionIsEmptyAfterThePaint)
{
    a->refreshRect(wxRect(0, 0, 100, 80), true, false);
    EXPECT_EQ(wxRect(0, 0, 100, 80), a->lastPaintRegion.GetBox());
    wxRegion* region = nullptr;
    a->getPaintRegion(region);
    EXPECT_TRUE(region->IsEmpty());
}

TEST_F(SchedulerTest, ObjectWithoutPaintRecordMakesTheRecordingThrow)
{
    class NoRecordPanel : public RecordingPanel
    {
    public:
        using RecordingPanel::RecordingPanel;
        bool getPaintBuffer(_paintBufferData&) override { return false; }
    } panel("norecord", top, top, wxRect(5, 5, 10, 10));
    // Caught by hand and not with EXPECT_THROW, so that the message can be checked too.
    try {
        panel.refreshRect(wxRect(0, 0, 10, 10), true, false);
        ADD_FAILURE() << "no exception";
    } catch (const ToBeImplementedException& error) {
        EXPECT_NE(std::wstring::npos, error.getMessage().find(L"Paint struct should not be empty"));
    }
}

TEST_F(SchedulerTest, FailingPaintStillRecordsAndPushesThenReachesTheCaller)
{
    PushCounter pushes;
    ThrowingPanel panel(top, top, true);
    // The record and push steps run even when a paint action throws; the caller gets the exception
    // after them.
    EXPECT_THROW(panel.refreshRect(wxRect(0, 0, 10, 10), true, false), std::runtime_error);
    EXPECT_EQ(1, pushes.count());
}

TEST_F(SchedulerTest, FailureInsideTheCleanupIsLoggedNotFatal)
{
    LogCapture log;
    ThrowingPanel panel(top, top, false);  // the cleanup's record step throws too
    // Two failures happen here: the paint action's and then one in the cleanup. The second goes to
    // the log and does not replace the first, which the caller still gets.
    EXPECT_THROW(panel.refreshRect(wxRect(0, 0, 10, 10), true, false), std::runtime_error);
    EXPECT_NE(std::string::npos, log.text().find("Paint struct should not be empty"));
}

class OwnBufferTest : public SchedulerTest
{
protected:
    void SetUp() override
    {
        SchedulerTest::SetUp();
        // Held by the fixture, so it outlives a, which has a pointer to it until TearDown deletes
        // the windows.
        pageBuffer.reset(new StubBufferObject(a));
        a->setBufferPaintingMode(ETBPM_OWN_BUFFER, pageBuffer.get());
        top->refreshRect(wxRect(0, 0, 200, 150), true, false);
        paintLog().clear();
    }
    std::unique_ptr<StubBufferObject> pageBuffer;
};

TEST_F(OwnBufferTest, ContentIsComposedIntoTheSharedBufferAtItsPlace)
{
    Pixel overBlue = pixelAt(top->buffer(), 100, 90);
    EXPECT_TRUE(isNear(Pixel{127, 0, 128, 255}, overBlue, 3)) << describe(overBlue);
    EXPECT_EQ(premultiplied(kGreen), pixelAt(top->buffer(), 40, 40)) << "child painted through the owner";
    // The own buffer uses a's coordinates: its (20,20) is the shared buffer's (40,40), both being
    // b's (10,10).
    EXPECT_EQ(premultiplied(kGreen), pixelAt(*a->getBufferPaintingData().ownBuffer, 20, 20));
    EXPECT_TRUE(a->getBufferPaintingData().validRegion->Contains(wxRect(0, 0, 100, 80)) == wxInRegion);
}

TEST_F(OwnBufferTest, ValidCacheIsCopiedWithoutRepaintingOnKeepValidRequests)
{
    // The last argument lets valid own buffers be reused. a's is valid throughout, so it is copied
    // with b's pixels in it; top and o have no buffer of their own and are painted.
    top->refreshRect(wxRect(0, 0, 200, 150), true, true);
    EXPECT_EQ((std::vector<std::string>{"top", "o"}), paintLog()) << "a and its child were repainted";
    Pixel overBlue = pixelAt(top->buffer(), 100, 90);
    EXPECT_TRUE(isNear(Pixel{127, 0, 128, 255}, overBlue, 3)) << describe(overBlue);
    EXPECT_EQ(premultiplied(kGreen), pixelAt(top->buffer(), 40, 40));
}

TEST_F(OwnBufferTest, InvalidatedPartIsRepaintedOnKeepValidRequests)
{
    // The 5x5 corner of b is at (10,10) in a and (30,30) in the window. Delaying adds it to top's
    // delay region and takes it out of a's valid region, so the next keep-valid request repaints
    // just that part of a.
    b->delayRefresh(wxRegion(wxRect(0, 0, 5, 5)));
    EXPECT_EQ(wxInRegion, top->delayRegion().Contains(wxRect(30, 30, 5, 5)));
    EXPECT_EQ(wxOutRegion, a->getBufferPaintingData().validRegion->Contains(wxRect(10, 10, 5, 5)));
    top->refreshRect(wxRect(0, 0, 200, 150), true, true);
    EXPECT_EQ((std::vector<std::string>{"top", "a", "b", "o"}), paintLog());
    EXPECT_EQ(wxRect(10, 10, 5, 5), a->lastPaintRegion.GetBox());
}

TEST_F(OwnBufferTest, ChildChangeIsCarriedUpThroughTheOwner)
{
    b->setBackgroundBrush(wxBrush(wxColour(255, 255, 0, 255)));
    // b draws into a's buffer, so that has to be composed into the shared one for the change to
    // show. The pixel at (100,90) proves the surroundings are not blended a second time.
    b->refreshRect(wxRect(0, 0, 30, 30), true, false);
    EXPECT_EQ(premultiplied(wxColour(255, 255, 0, 255)), pixelAt(top->buffer(), 40, 40));
    Pixel overBlue = pixelAt(top->buffer(), 100, 90);
    EXPECT_TRUE(isNear(Pixel{127, 0, 128, 255}, overBlue, 3)) << describe(overBlue);
}

TEST_F(SchedulerTest, NestedOwnBuffersAreComposedIntoEachOtherAndUp)
{
    StubBufferObject outer(a);
    StubBufferObject inner(b);
    RecordingPanel leaf("leaf", b, b, wxRect(4, 4, 10, 10), true, wxColour(255, 255, 0, 255));
    a->setBufferPaintingMode(ETBPM_OWN_BUFFER, &outer);
    b->setBufferPaintingMode(ETBPM_OWN_BUFFER, &inner);
    top->refreshRect(wxRect(0, 0, 200, 150), true, false);
    const Pixel yellow = premultiplied(wxColour(255, 255, 0, 255));
    // leaf covers 34 to 43 of the window in both directions, so (36,36) is in it and (50,50) shows
    // b beside it. Its pixels pass through b's buffer, then a's, then the shared one.
    EXPECT_EQ(yellow, pixelAt(top->buffer(), 20 + 10 + 4 + 2, 20 + 10 + 4 + 2));
    EXPECT_EQ(premultiplied(kGreen), pixelAt(top->buffer(), 20 + 10 + 20, 20 + 10 + 20));

    leaf.setBackgroundBrush(wxBrush(wxColour(255, 255, 255, 255)));
    leaf.refreshRect(wxRect(0, 0, 10, 10), true, false);
    EXPECT_EQ(premultiplied(*wxWHITE), pixelAt(top->buffer(), 36, 36)) << "change not carried through both owners";
    EXPECT_EQ(premultiplied(kGreen), pixelAt(top->buffer(), 50, 50));
}

TEST_F(SchedulerTest, ScrolledOwnBufferShowsItsContentAtTheSamePlace)
{
    // Content lies in the own buffer moved by the scroll offset, and composing has to undo that.
    // Left 3 and 4 too far left and up, b would cover (27,26)-(56,55): (58,58) would miss it and
    // (29,29) would be green.
    StubBufferObject scrolled(a, wxPoint(3, 4));
    a->setBufferPaintingMode(ETBPM_OWN_BUFFER, &scrolled);
    top->refreshRect(wxRect(0, 0, 200, 150), true, false);
    // b stands at a's (10,10)-(40,40), so at (30,30)-(60,60) of the window, scrolled or not.
    EXPECT_EQ(premultiplied(kGreen), pixelAt(top->buffer(), 34, 35));
    EXPECT_EQ(premultiplied(kGreen), pixelAt(top->buffer(), 58, 58));
    EXPECT_FALSE(premultiplied(kGreen) == pixelAt(top->buffer(), 29, 29)) << "shifted by the scroll offset";
}

TEST_F(SchedulerTest, ContainerWithPaintingOffPaintsOnlyItsChildren)
{
    struct ContainerCase
    {
        const char* name;
        bool ownBuffer;
    };
    for (const ContainerCase& c : {ContainerCase{"in the shared buffer", false}, ContainerCase{"with its own buffer", true}}) {
        SCOPED_TRACE(c.name);
        StubBufferObject pageBuffer(a);
        if (c.ownBuffer)
            a->setBufferPaintingMode(ETBPM_OWN_BUFFER, &pageBuffer);
        top->refreshRect(wxRect(0, 0, 200, 150), true, false);  // a's half red lies in the buffers now
        a->enablePaint(false);
        paintLog().clear();

        top->refreshRect(wxRect(0, 0, 200, 150), true, false);
        EXPECT_EQ((std::vector<std::string>{"top", "b", "o"}), paintLog());
        EXPECT_EQ(premultiplied(kBlue), pixelAt(top->buffer(), 100, 90)) << "only what lies beneath the container";
        EXPECT_EQ(premultiplied(kGreen), pixelAt(top->buffer(), 40, 40)) << "its child";
        if (c.ownBuffer) {
            const wxBitmap& own = *a->getBufferPaintingData().ownBuffer;
            // This is the window's (100,90). As a does not draw, the red from the earlier paint
            // would stay here and be composed again unless the area is cleared.
            EXPECT_EQ(0, pixelAt(own, 80, 70).a) << "cleared for the children";
            EXPECT_EQ(premultiplied(kGreen), pixelAt(own, 20, 20));
        }
        wxRegion* paint = nullptr;
        // a's own paint action does not run, so its region has to be emptied without it.
        a->getPaintRegion(paint);
        EXPECT_TRUE(paint->IsEmpty());

        paintLog().clear();
        b->refreshRect(wxRect(0, 0, 30, 30), true, false);
        EXPECT_EQ(paintLog().end(), std::find(paintLog().begin(), paintLog().end(), "a"))
            << "a child's repaint leaves the container out";
        EXPECT_EQ(premultiplied(kGreen), pixelAt(top->buffer(), 40, 40));
        // Both cases share the fixture, so painting is turned on again for the next one. The mode
        // is reset while pageBuffer still exists, since it is destroyed at the end of this pass.
        a->enablePaint(true);
        a->setBufferPaintingMode(ETBPM_PARENT_BUFFER, nullptr);
    }
}
