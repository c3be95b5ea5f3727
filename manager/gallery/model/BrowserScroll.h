#pragma once
// The widget browser's sideways scrolling without its windows: drags that move the row of pages at twice
// the pointer's speed, flicks and slow releases that settle on a page, the animated page turns with their
// overshoot, and jumps. B is the committed offset (-k·W while page k shows), D how far the row stands
// displaced from it, T where a running animation ends; the row is drawn at B + D.

enum EnumBrowserScrollState
{
    EBSS_RETURN = 0,     // moving back from the overshoot
    EBSS_OVERSHOOT = 1,  // moving toward the target plus the overshoot
    EBSS_LAST_STEP = 2,  // one exact step onto the target
    EBSS_PRESSED = 3,    // the left button is held on the touch pad
    EBSS_IDLE = 4
};

// What the scrolling needs of the browser: the row of pages, the animation timer, the pager and the clock.
class BrowserScrollHost
{
public:
    virtual ~BrowserScrollHost() {}
    // Moves every page by dx and has the browser repainted.
    virtual void moveRow(int dx) = 0;
    // The total width of the displayed pages.
    virtual int rowWidth() = 0;
    virtual int pageCount() = 0;
    virtual void startTimer(int periodMs) = 0;
    virtual void stopTimer() = 0;
    // A turn or jump has ended on page.
    virtual void pageSettled(int page) = 0;
    virtual unsigned long now() = 0;
};

class BrowserScroll
{
public:
    static constexpr int TickPeriodMs = 40;
    static constexpr int FlickWindowMs = 500;
    static constexpr int Overshoot = 10;
    static constexpr int Bump = 80;

    BrowserScroll(BrowserScrollHost& host, int pageWidth);

    void setPageWidth(int width) { m_width = width; }
    int pageWidth() const { return m_width; }
    // Back to rest with every offset 0.
    void reset();

    void press(int x);
    // A left-button drag to x.
    void drag(int x);
    void release();
    void tick();

    void pagePrevious();
    void pageNext();
    bool gotoPage(int page, bool jump, bool notify);
    // After pages were removed: a row standing past its new end jumps to the last page.
    void clampToPages();

    bool isBusy(bool animationOnly) const;
    bool isPressed() const { return m_state == EBSS_PRESSED; }
    int currentPage() const;
    unsigned long lastMotionTick() const { return m_lastMotionTick; }

    int committed() const { return m_committed; }
    int displacement() const { return m_drag; }
    int target() const { return m_target; }
    int step() const { return m_step; }
    EnumBrowserScrollState state() const { return m_state; }

private:
    void startScroll(int slowness, int distance);
    void moveBy(int dx);
    // Ends any movement with the row at target.
    void settleAt(int target);
    void commitWholePages();
    bool hasPageAfter() const;
    int lowestOffset() const;
    void flick(unsigned long elapsed);
    void slowRelease();

    BrowserScrollHost& m_host;
    int m_width;
    int m_drag = 0;
    int m_committed = 0;
    int m_target = 0;
    int m_step = 0;
    EnumBrowserScrollState m_state = EBSS_IDLE;
    bool m_mouseDown = false;
    int m_lastX = 0;
    unsigned long m_lastMotionTick = 0;
    unsigned long m_flickStart = 0;
    int m_lastMove = 0;
    int m_moveSum = 0;
    int m_startOffset = 0;
};
