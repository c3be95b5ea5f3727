// The window slider over windows of the test's own making: which windows travel in a switch or a deletion, where
// they end, what the carried window and refusing windows do, and the bound on how many are held.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "shelltap/CWindowSlider.h"

namespace {

// Runs CWindowSlider against a desktop that exists only in memory. FakeDesktop hands the slider
// its callbacks through seams(), so positions are read from, and moves written to, its own map of
// rectangles. A slide starts with collectSlidWindows, may advance with moveSlidWindows and ends
// with placeSlidWindows; clampWindowsToStrip and bringWindowsOnScreen move windows without those
// steps. The tests then compare left edges, with each workstation 1000 pixels wide and the current
// one at 0 to 1000.
constexpr int Screen = 1000;

// The tests fill this by position, as in {at(400), false, false, true} for a widget, so reordering
// the flags would change what the cases mean without a compile error.
struct FakeWindow
{
    RECT rect;
    bool zoomed = false;
    bool refusesMoves = false;
    bool widget = false;
};

// The desktop's windows as the slider sees them, in EnumWindows order.
class FakeDesktop
{
public:
    HWND add(FakeWindow window)
    {
        const HWND handle = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x100 + 4 * order_.size()));
        windows_[handle] = window;
        order_.push_back(handle);
        return handle;
    }
    LONG left(HWND window) const { return windows_.at(window).rect.left; }

    // The callbacks capture this, so the desktop has to outlive the slider and stay at the same
    // address. Most look handles up with at(), which throws for a handle that add() did not
    // return.
    CWindowSlider::Seams seams(int osVersion)
    {
        CWindowSlider::Seams seams;
        seams.countingWindows = [this] { return order_; };
        seams.windowRect = [this](HWND window, RECT& rect) { rect = windows_.at(window).rect; return true; };
        seams.moveTo = [this](HWND window, int x, int y) {
            FakeWindow& w = windows_.at(window);
            if (w.refusesMoves)
                return false;
            // A refused move returns before this, so the counter holds accepted moves only,
            // including those still pending.
            ++moves;
            // A pending move reports success at once, while windowRect goes on giving the old
            // rectangle until settle().
            if (asynchronous)
                pending.emplace_back(window, POINT{x, y});
            else
                OffsetRect(&w.rect, x - w.rect.left, y - w.rect.top);
            return true;
        };
        seams.isWindow = [this](HWND window) { return windows_.count(window) != 0; };
        seams.isZoomed = [this](HWND window) { return windows_.at(window).zoomed; };
        seams.foreground = [this] { return foreground; };
        seams.isTopLevel = [this](HWND window) { return windows_.count(window) != 0; };
        seams.isWidget = [this](HWND window) { return windows_.at(window).widget; };
        seams.tellMoved = [this](HWND window) { told.push_back(window); };
        seams.screenWidth = [] { return Screen; };
        seams.osVersion = [osVersion] { return osVersion; };
        return seams;
    }

    // The windows' threads carry out the moves asked of them.
    void settle()
    {
        // Each offset is taken from where the rectangle is by then, so of several moves queued for
        // one window the last decides: 1999 and then 999 ends at 999.
        for (const auto& move : pending) {
            RECT& rect = windows_.at(move.first).rect;
            OffsetRect(&rect, move.second.x - rect.left, move.second.y - rect.top);
        }
        pending.clear();
    }

    HWND foreground = nullptr;
    std::vector<HWND> told;
    int moves = 0;
    bool asynchronous = false;  // moves take effect only at settle()
    std::vector<std::pair<HWND, POINT>> pending;

private:
    std::map<HWND, FakeWindow> windows_;
    std::vector<HWND> order_;
};

RECT at(int left, int width = 200)
{
    return RECT{left, 50, left + width, 250};
}

TEST(WindowSlider, ACarrySwitchSlidesOthersExactlyAndTellsTheCarriedWidget)
{
    FakeDesktop desktop;
    const HWND here = desktop.add({at(100)});
    const HWND nextOne = desktop.add({at(Screen + 300)});
    const HWND widget = desktop.add({at(400), false, false, true});
    desktop.foreground = widget;
    CWindowSlider slider(desktop.seams(3));
    slider.setCarry(true);
    // The widget is in front and carrying is on, so it becomes the carried window and only the
    // other two are entries.
    slider.collectSlidWindows(CWindowSlider::Mode::Switch, -Screen);
    ASSERT_EQ(slider.entries().size(), 2u);
    EXPECT_EQ(desktop.left(here), 101) << "loosened by one on Windows 7";
    for (int step = 0; step < 3; ++step)
        slider.moveSlidWindows(333);
    EXPECT_EQ(desktop.left(here), 101 - 999);
    slider.placeSlidWindows();
    // Three steps of 333 took the window from 101 to -898. Placing goes by the original 100, so
    // neither the nudge nor the missing pixel of the steps remains.
    EXPECT_EQ(desktop.left(here), 100 - Screen);
    EXPECT_EQ(desktop.left(nextOne), 300);
    EXPECT_EQ(desktop.left(widget), 400) << "the carried window stays";
    EXPECT_EQ(desktop.told, std::vector<HWND>{widget});
    EXPECT_EQ(slider.carriedWindow(), nullptr);
}

TEST(WindowSlider, DeletionsMoveOnlyTheWindowsOfTheShiftedWorkstations)
{
    struct Case
    {
        const char* name;
        CWindowSlider::Mode mode;
        std::vector<LONG> expectedLefts;  // of windows at -Screen + 100, 100 and Screen + 100
    };
    const Case cases[] = {
        {"deleting another than the first brings the earlier ones right", CWindowSlider::Mode::Deletion,
         {100, 100, Screen + 100}},
        {"deleting the first brings the later ones left", CWindowSlider::Mode::DeletionOfFirst,
         {-Screen + 100, 100, 100}},
    };
    for (const Case& c : cases) {
        FakeDesktop desktop;
        const HWND windows[] = {desktop.add({at(-Screen + 100)}), desktop.add({at(100)}), desktop.add({at(Screen + 100)})};
        CWindowSlider slider(desktop.seams(1));
        // The distance is 0 here: the mode alone settles which windows move and that they go one
        // full screen, from -900 or from 1100 to 100.
        slider.collectSlidWindows(c.mode, 0);
        slider.placeSlidWindows();
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(desktop.left(windows[i]), c.expectedLefts[i]) << c.name << " window " << i;
    }
}

TEST(WindowSlider, LooseningDecidesWhichWindowsSlide)
{
    FakeDesktop desktop;
    const HWND refusing = desktop.add({at(100), false, true});
    const HWND maximised = desktop.add({at(0, Screen), true});
    CWindowSlider vista(desktop.seams(2));
    vista.collectSlidWindows(CWindowSlider::Mode::Switch, -Screen);
    ASSERT_EQ(vista.entries().size(), 1u) << "a window that refuses the nudge is not slid on Vista and 7";
    EXPECT_EQ(vista.entries()[0].window, maximised);
    EXPECT_EQ(vista.entries()[0].x, -10);
    EXPECT_EQ(desktop.left(maximised), -10);

    CWindowSlider xp(desktop.seams(1));
    // The same desktop is used again, so the maximised window already stands at -10; only the
    // count and the first entry are checked here.
    xp.collectSlidWindows(CWindowSlider::Mode::Switch, -Screen);
    EXPECT_EQ(xp.entries().size(), 2u) << "Windows XP slides it all the same";
    EXPECT_EQ(xp.entries()[0].window, refusing);
}

TEST(WindowSlider, AtMostSixtyFourWindowsAreHeld)
{
    FakeDesktop desktop;
    std::vector<HWND> windows;
    for (int i = 0; i < 70; ++i)
        windows.push_back(desktop.add({at(10 * i)}));
    CWindowSlider slider(desktop.seams(1));
    slider.collectSlidWindows(CWindowSlider::Mode::Switch, -Screen);
    EXPECT_EQ(int(slider.entries().size()), CWindowSlider::MaxEntries);
    slider.placeSlidWindows();
    // Lefts are 10 * i, so the window at index 63 is the 64th and last one held and goes from 630
    // to -370; index 64 is the first left out.
    EXPECT_EQ(desktop.left(windows[63]), 630 - Screen);
    EXPECT_EQ(desktop.left(windows[64]), 640) << "the rest stay where they are";
}

TEST(WindowSlider, WindowsOutsideEveryWorkstationAreBroughtBack)
{
    FakeDesktop desktop;
    const HWND farLeft = desktop.add({at(-5000)});
    const HWND farRight = desktop.add({at(3 * Screen + 50)});
    const HWND parked = desktop.add({at(-32000)});
    const HWND inside = desktop.add({at(-Screen + 10)});
    CWindowSlider slider(desktop.seams(3));
    // The arguments are the right edge and then the left: with the second of three current, the
    // strip runs from -1000 to 2000.
    slider.clampWindowsToStrip(2 * Screen, -Screen);  // three workstations, the second one current
    for (HWND window : {farLeft, farRight}) {
        const LONG left = desktop.left(window);
        EXPECT_LT(left, 2 * Screen);
        EXPECT_GT(left + 200, -Screen) << "overlaps the range";
    }
    EXPECT_EQ(desktop.left(parked), -32000) << "a parked window is left alone";
    EXPECT_EQ(desktop.left(inside), -Screen + 10);
    // Counting moves also catches a window that is moved to the place it already has.
    const int moves = desktop.moves;
    slider.clampWindowsToStrip(0, 0);
    EXPECT_EQ(desktop.moves, moves) << "an empty range changes nothing";
}

TEST(WindowSlider, AWindowBroughtBackIsSlidFromWhereItWasSentNotWhereItStillIs)
{
    FakeDesktop desktop;
    desktop.asynchronous = true;  // as SetWindowPos with SWP_ASYNCWINDOWPOS on another program's window
    const HWND farRight = desktop.add({at(5 * Screen)});
    CWindowSlider slider(desktop.seams(3));
    slider.clampWindowsToStrip(2 * Screen, 0);  // two workstations, the first one current
    // windowRect still reports 5000 here, as the clamp to 1999 is only pending. Sliding from 1999
    // ends at 999; sliding from the stale 5000 would end at 4000.
    slider.collectSlidWindows(CWindowSlider::Mode::Switch, -Screen);
    desktop.settle();
    slider.placeSlidWindows();
    desktop.settle();
    EXPECT_EQ(desktop.left(farRight), 2 * Screen - 1 - Screen) << "one screen to the left of its clamped place";
}

TEST(WindowSlider, EveryWindowOfAnotherWorkstationComesOnTheScreenAtItsPlaceThere)
{
    // A window is expected to shift by whole screens, which keeps its offset within its
    // workstation: -2300 plus 3000 is 700, and 2005 minus 2000 is 5.
    struct Case
    {
        LONG left;
        LONG expected;
    } cases[] = {
        {-Screen + 10, 10},          // one workstation to the left
        {-3 * Screen + 700, 700},    // three to the left
        {2 * Screen + 5, 5},         // two to the right
        {Screen, 0},                 // exactly one to the right
        {-100, -100},                // partly on the screen: stays
        {300, 300},                  // on the screen
        {-32000, -32000},            // parked
    };
    FakeDesktop desktop;
    std::vector<HWND> windows;
    for (const Case& c : cases)
        windows.push_back(desktop.add({at(c.left)}));
    CWindowSlider slider(desktop.seams(3));
    slider.bringWindowsOnScreen();
    for (size_t i = 0; i < windows.size(); ++i)
        EXPECT_EQ(desktop.left(windows[i]), cases[i].expected) << "from " << cases[i].left;
}

}  // namespace
