// The browser's scrolling on a scripted clock and a recording row: drags, flicks, slow releases, the
// animated turns with their overshoot, jumps, and the cases that used to leave it busy for good.
#include "manager/gallery/model/BrowserScroll.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

namespace {

class FakeRow : public BrowserScrollHost
{
public:
    FakeRow(int pages, int width) : pages(pages), width(width) {}

    void moveRow(int dx) override
    {
        position += dx;
        lowest = std::min(lowest, position);
        highest = std::max(highest, position);
    }
    int rowWidth() override { return pages * width; }
    int pageCount() override { return pages; }
    void startTimer(int periodMs) override
    {
        timerRunning = true;
        period = periodMs;
    }
    void stopTimer() override { timerRunning = false; }
    void pageSettled(int page) override { settled.push_back(page); }
    unsigned long now() override { return clock; }

    int pages;
    int width;
    int position = 0;  // where the row is drawn, B + D
    int lowest = 0, highest = 0;
    bool timerRunning = false;
    int period = 0;
    std::vector<int> settled;
    unsigned long clock = 100000;
};

class Scrolling : public ::testing::Test
{
protected:
    void SetUp() override { setPages(5); }
    void setPages(int pages, int width = 620)
    {
        row.reset(new FakeRow(pages, width));
        scroll.reset(new BrowserScroll(*row, width));
    }
    // Ticks until the animation ends; false when it would not.
    bool settle(int maxTicks = 1000)
    {
        for (int i = 0; i < maxTicks && row->timerRunning; ++i) {
            row->clock += BrowserScroll::TickPeriodMs;
            scroll->tick();
        }
        return !row->timerRunning && !scroll->isBusy(false);
    }
    void showPage(int page)
    {
        scroll->gotoPage(page, true, false);
        row->lowest = row->highest = row->position;
        row->settled.clear();
    }
    // A left-button drag of the pointer by dx over elapsedMs, then the release after holdMs more.
    void dragAndRelease(int dx, unsigned long elapsedMs, unsigned long holdMs = 0)
    {
        scroll->press(300);
        row->clock += elapsedMs;
        scroll->drag(300 + dx);
        row->clock += holdMs;
        scroll->release();
    }
    void expectAtRest(int page)
    {
        EXPECT_EQ(EBSS_IDLE, scroll->state());
        EXPECT_EQ(0, scroll->displacement());
        EXPECT_EQ(-page * 620, scroll->committed());
        EXPECT_EQ(-page * 620, row->position);
        EXPECT_EQ(page, scroll->currentPage());
    }

    std::unique_ptr<FakeRow> row;
    std::unique_ptr<BrowserScroll> scroll;
};

TEST_F(Scrolling, APageTurnOvershootsByTenComesBackAndEndsExactlyOnThePage)
{
    showPage(1);
    scroll->pageNext();
    EXPECT_EQ(EBSS_OVERSHOOT, scroll->state());
    EXPECT_EQ(-49, scroll->step());
    EXPECT_EQ(BrowserScroll::TickPeriodMs, row->period);
    EXPECT_TRUE(scroll->isBusy(true));
    ASSERT_TRUE(settle());
    expectAtRest(2);
    EXPECT_LE(row->lowest, -2 * 620 - BrowserScroll::Overshoot);
    EXPECT_EQ(std::vector<int>{2}, row->settled);

    scroll->pagePrevious();
    ASSERT_TRUE(settle());
    expectAtRest(1);
    EXPECT_GE(row->highest, -620 + BrowserScroll::Overshoot);
}

TEST_F(Scrolling, TheEndsBounceEightyPixelsAndComeBack)
{
    scroll->pagePrevious();
    EXPECT_EQ(BrowserScroll::Bump, row->highest);
    ASSERT_TRUE(settle());
    expectAtRest(0);

    showPage(4);
    scroll->pageNext();
    EXPECT_EQ(-4 * 620 - BrowserScroll::Bump, row->lowest);
    ASSERT_TRUE(settle());
    expectAtRest(4);
}

TEST_F(Scrolling, SlowReleasesSnapBackUnlessMoreThanHalfAPageWasDragged)
{
    // The pages follow the pointer at twice its speed: 155 pointer pixels are half of 620.
    struct Case
    {
        int from;
        int pointerDx;
        int expected;
    };
    const Case cases[] = {
        {2, -100, 2}, {2, -155, 2}, {2, -156, 3}, {2, 100, 2}, {2, 155, 2}, {2, 156, 1},
        {0, 200, 0},  {4, -200, 4}, {2, -400, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " by " << c.pointerDx);
        setPages(5);
        showPage(c.from);
        dragAndRelease(c.pointerDx, 10, 1000);
        ASSERT_TRUE(settle());
        expectAtRest(c.expected);
    }
}

TEST_F(Scrolling, FlicksTurnOnePageWithASpeedFromTheirPace)
{
    // speed = |moves| * 1000 / ms / 20 pixels per 20 ms: 7 and more is the fastest step, 3 to 6 the middle one.
    // At the ends a flick only comes back onto the page, in the step's direction.
    struct Case
    {
        int from;
        int pointerDx;
        unsigned long ms;
        int step;
        int expected;
    };
    const Case cases[] = {
        {2, -100, 200, -49, 3}, {2, -40, 400, -24, 3}, {2, -10, 400, -16, 3},
        {2, 100, 200, 49, 1},   {4, -100, 200, 49, 4},  {0, 100, 200, -49, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " by " << c.pointerDx << " in " << c.ms);
        setPages(5);
        showPage(c.from);
        dragAndRelease(c.pointerDx, c.ms);
        EXPECT_EQ(c.step, scroll->step());
        ASSERT_TRUE(settle());
        expectAtRest(c.expected);
    }
}

TEST_F(Scrolling, AFlickAfterMoreThanHalfAPageCommitsThatPageFirst)
{
    showPage(2);
    scroll->press(300);
    row->clock += 10;
    scroll->drag(100);  // 400 pixels of the row: past half a page
    row->clock += 600;  // a pause starts a new flick window from here
    scroll->drag(90);
    row->clock += 50;
    scroll->drag(80);
    scroll->release();
    ASSERT_TRUE(settle());
    expectAtRest(4);
}

TEST_F(Scrolling, AJumpMovesAtOnceAndANearbyTurnAnimatesFromTheNeighbour)
{
    setPages(10);
    showPage(2);
    EXPECT_TRUE(scroll->gotoPage(7, false, true));
    EXPECT_EQ(-6 * 620, row->position) << "jumps to page 6 first";
    EXPECT_TRUE(row->settled.empty()) << "the jump tells the pager nothing";
    ASSERT_TRUE(settle());
    expectAtRest(7);
    EXPECT_EQ(std::vector<int>{7}, row->settled);

    EXPECT_TRUE(scroll->gotoPage(99, true, true));
    expectAtRest(9);
    EXPECT_FALSE(scroll->gotoPage(-1, true, true));
    EXPECT_FALSE(scroll->gotoPage(-1, false, true));
    expectAtRest(9);
}

TEST_F(Scrolling, APressDuringAnAnimationStopsItAndTheReleaseSettlesOnTheNearestPage)
{
    scroll->pageNext();
    for (int i = 0; i < 3; ++i)
        scroll->tick();
    const int stoppedAt = row->position;
    scroll->press(300);
    EXPECT_FALSE(row->timerRunning);
    EXPECT_EQ(EBSS_PRESSED, scroll->state());
    EXPECT_TRUE(scroll->isBusy(false));
    EXPECT_FALSE(scroll->isBusy(true));
    EXPECT_EQ(stoppedAt, row->position);
    row->clock += 1000;
    scroll->release();
    ASSERT_TRUE(settle());
    expectAtRest(0);
}

TEST_F(Scrolling, AReleaseWithoutItsPressLeavesARunningTurnAlone)
{
    scroll->pageNext();
    scroll->tick();
    scroll->release();
    EXPECT_EQ(EBSS_OVERSHOOT, scroll->state());
    ASSERT_TRUE(settle());
    expectAtRest(1);
}

TEST_F(Scrolling, WithoutPagesTurnsAndDragsDoNothing)
{
    setPages(0);
    scroll->pageNext();
    scroll->pagePrevious();
    EXPECT_TRUE(scroll->gotoPage(3, false, true));
    dragAndRelease(-200, 100);
    EXPECT_FALSE(scroll->isBusy(false));
    EXPECT_FALSE(row->timerRunning);
    EXPECT_EQ(0, row->position);
    EXPECT_EQ(0, scroll->committed());
}

TEST_F(Scrolling, AStepTooSmallToMoveEndsTheScrollAtOnce)
{
    // Pages narrower than 13 pixels give a step of 0: the animation would never reach its goal.
    setPages(3, 12);
    scroll->pageNext();
    EXPECT_FALSE(scroll->isBusy(false));
    EXPECT_FALSE(row->timerRunning);
    EXPECT_EQ(-12, row->position);
    EXPECT_EQ(std::vector<int>{1}, row->settled);
}

TEST_F(Scrolling, ARowPastItsNewEndJumpsToTheLastPage)
{
    showPage(4);
    row->pages = 3;
    scroll->clampToPages();
    expectAtRest(2);
    EXPECT_EQ(std::vector<int>{2}, row->settled);
    scroll->clampToPages();
    EXPECT_EQ(1u, row->settled.size());
}

}  // namespace
