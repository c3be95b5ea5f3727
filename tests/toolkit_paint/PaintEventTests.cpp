// The paint events as the framework and later code rely on them, and the shared geometry.
#include <gtest/gtest.h>
#include <memory>

#include "PaintTestSupport.h"
#include "toolkit/qzMargins.h"
#include "toolkit/qzOnPaintEvtConvertor.h"
#include "toolkit/qzPaintActionEvent.h"
#include "toolkit/qzPaintScheduleEvent.h"
#include "toolkit/qzPaintScheduler.h"
#include "toolkit/qzPaintScreenEvent.h"
#include "toolkit/qzTransGeometry.h"

using namespace painttest;

TEST(PaintEvents, AreCreatedByClassNameWithTheirTypeAndNoId)
{
    const struct
    {
        const char* name;
        wxEventType type;
    } cases[] = {{"qzPaintActionEvent", qzEVT_PAINT_ACTION},
                 {"qzPaintScheduleEvent", qzEVT_PAINT_SCHEDULE},
                 {"qzPaintScreenEvent", qzEVT_PAINT_SCREEN}};
    for (const auto& c : cases) {
        // wxWidgets looks the class up by name in its runtime class table and default-constructs
        // it. An unregistered name gives null, which the cast passes on, so the assertion stops
        // the test before anything is dereferenced.
        std::unique_ptr<wxObject> object(wxCreateDynamicObject(c.name));
        wxEvent* event = dynamic_cast<wxEvent*>(object.get());
        ASSERT_NE(nullptr, event) << c.name;
        EXPECT_EQ(c.type, event->GetEventType()) << c.name;
        EXPECT_EQ(-1, event->GetId()) << c.name;
        EXPECT_STREQ(wxString(c.name).wc_str(), event->GetClassInfo()->GetClassName()) << c.name;
    }
    EXPECT_NE(qzEVT_PAINT_ACTION, qzEVT_PAINT_SCHEDULE);
    EXPECT_NE(qzEVT_PAINT_SCHEDULE, qzEVT_PAINT_SCREEN);
}

TEST(PaintEvents, ScheduleEventDefaultsAndCloneKeepEveryField)
{
    qzPaintScheduleEvent event;
    EXPECT_EQ(EPSM_BOTH, event.getMode());
    EXPECT_EQ(0, event.getSendPaintScreen());
    EXPECT_FALSE(event.isApplyRgn());
    EXPECT_EQ(1, event.getForce());
    EXPECT_TRUE(event.getRegion().IsEmpty());

    // Each field gets a value other than its default, so a Clone() that left one out would show
    // the default. wxWidgets clones an event it queues, so a lost field would alter a queued
    // request.
    event.setMode(EPSM_DOWN);
    event.setRegion(wxRegion(wxRect(1, 2, 3, 4)));
    event.setSendPaintScreen(1);
    event.setApplyRgn(true);
    event.setForce(0);
    std::unique_ptr<wxEvent> copy(event.Clone());
    qzPaintScheduleEvent* clone = dynamic_cast<qzPaintScheduleEvent*>(copy.get());
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(EPSM_DOWN, clone->getMode());
    EXPECT_TRUE(clone->hasMode(EPSM_DOWN));
    EXPECT_FALSE(clone->hasMode(EPSM_UP));
    EXPECT_EQ(wxRect(1, 2, 3, 4), clone->getRegion().GetBox());
    EXPECT_EQ(1, clone->getSendPaintScreen());
    EXPECT_TRUE(clone->isApplyRgn());
    EXPECT_EQ(0, clone->getForce());
}

TEST(PaintEvents, ScheduleAndActionEventsNeverTravelToAParent)
{
    qzPaintScheduleEvent schedule;
    qzPaintActionEvent action;
    // A request's region is in its window's own client coordinates, so a parent receiving it by
    // propagation would paint the wrong place.
    EXPECT_FALSE(schedule.ShouldPropagate());
    EXPECT_FALSE(action.ShouldPropagate());
}

TEST(Geometry, MarginsDeflateAndInflateRectangles)
{
    // Margins are given as left, top, right, bottom: (1,2,3,4) moves (10,20) to (11,22) and takes
    // 1+3 from the width and 2+4 from the height, leaving 96x44. Negative margins enlarge, and
    // inflating undoes either.
    const struct
    {
        qzMargins margins;
        wxRect deflated;
    } cases[] = {{qzMargins(), wxRect(10, 20, 100, 50)},
                 {qzMargins(2), wxRect(12, 22, 96, 46)},
                 {qzMargins(1, 2, 3, 4), wxRect(11, 22, 96, 44)},
                 {qzMargins(-2, -2, 0, 0), wxRect(8, 18, 102, 52)}};
    const wxRect rect(10, 20, 100, 50);
    for (const auto& c : cases) {
        EXPECT_EQ(c.deflated, c.margins.deflateRect(rect));
        EXPECT_EQ(rect, c.margins.inflateRect(c.margins.deflateRect(rect)));
    }
}

TEST(Geometry, WindowOffsetsAndRegionMoves)
{
    TestTopWindow top(wxSize(200, 150));
    // The panels are stack objects declared after top, so they are destroyed first and leave its
    // child list; otherwise top would delete them as its own children.
    RecordingPanel outer("outer", &top, &top, wxRect(20, 10, 100, 100));
    RecordingPanel inner("inner", &outer, &outer, wxRect(5, 7, 20, 20));
    EXPECT_EQ(wxPoint(25, 17), getTopWindowOffset(&inner));
    EXPECT_EQ(wxPoint(5, 7), getWindowOffset(&inner, &outer));
    // The result is where the first window's origin lies in the second, so swapping the two turns
    // (5,7) into (-5,-7).
    EXPECT_EQ(wxPoint(-5, -7), getWindowOffset(&outer, &inner));
    EXPECT_EQ(wxPoint(0, 0), getWindowOffset(&inner, &inner));
    EXPECT_EQ(wxPoint(0, 0), getTopWindowOffset(&top));

    wxRegion region(wxRect(1, 1, 2, 2));
    offsetRegion(region, wxPoint(3, 4));
    EXPECT_EQ(wxRect(4, 5, 2, 2), region.GetBox());
    // A default wxRegion has no data behind it, and moving it must leave it invalid.
    wxRegion none;
    offsetRegion(none, wxPoint(3, 4));
    EXPECT_FALSE(none.IsOk());
}

TEST(Geometry, WindowFeaturesEnableTheirParts)
{
    // Without feature flags the scheduler and convertor do not exist, so callers get null and not
    // a disconnected object.
    TestTopWindow plain(wxSize(50, 50), 0);
    EXPECT_EQ(nullptr, plain.getPaintScheduler());
    EXPECT_EQ(nullptr, plain.getPaintConvertor());
    EXPECT_FALSE(plain.isScreenPaintTimerEnabled());

    TestTopWindow all(wxSize(50, 50), ETOF_PAINT_SCHEDULER | ETOF_SCREEN_PAINT_TIMER | ETOF_SCREEN_PAINTER |
                                          ETOF_PAINT_CONVERTOR);
    ASSERT_NE(nullptr, all.getPaintScheduler());
    EXPECT_TRUE(all.getPaintScheduler()->isConnected());
    ASSERT_NE(nullptr, all.getPaintConvertor());
    EXPECT_TRUE(all.getPaintConvertor()->isConnected());
    EXPECT_TRUE(all.isScreenPaintTimerEnabled());

    // Disabling disconnects the scheduler but keeps the object, so isConnected(), not a null
    // check, tells whether it is on.
    all.enablePaintScheduler(&all, false);
    EXPECT_FALSE(all.getPaintScheduler()->isConnected()) << "disabled and kept";
}
