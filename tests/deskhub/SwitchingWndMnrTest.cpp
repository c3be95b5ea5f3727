// The switching-window manager on its own thread: windows parked on other workstations (whole screen widths
// away) are brought back into the work area by the sources the shell side reports.
#include <gtest/gtest.h>

#include <memory>

#include "deskhub/SwitchingWndMnr.h"
#include "share/CShareInfo.h"
#include "share/DeskMessages.h"
#include "tests/support/WaitFor.h"

namespace {

RECT workArea()
{
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// Each rectangle is 400 by 300 in a 1000 by 700 area, so a quarter of the width is 100. From 900
// to 1300 exactly 100 columns are inside and the window stays; from -350 to 50 only 50 are, and it
// counts as out. The pulled position centres only the axis that is outside: x becomes (1000 - 400)
// / 2 = 300 with y kept, or y becomes (700 - 300) / 2 = 200 with x kept.
TEST(SwitchingRules, OnlyWindowsMostlyOutsideComeBack)
{
    const int W = 1000;
    const int H = 700;
    struct
    {
        const char* name;
        RECT rect;
        bool out;
        POINT pulled;
    } cases[] = {
        {"three screens to the right", {3100, 50, 3500, 350}, true, {300, 50}},
        {"a quarter still inside on the right", {900, 50, 1300, 350}, false, {900, 50}},
        {"less than a quarter inside on the left", {-350, 50, 50, 350}, true, {300, 50}},
        {"a quarter inside on the left", {-300, 50, 100, 350}, false, {-300, 50}},
        {"entirely above the top", {100, -400, 500, -100}, true, {100, 200}},
        {"partly above the top", {100, -100, 500, 200}, false, {100, -100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CSwitchingWndMnr::isOutOfWorkArea(c.rect, W, H), c.out);
        const POINT pulled = CSwitchingWndMnr::pulledPosition(c.rect, W, H);
        EXPECT_EQ(pulled.x, c.pulled.x);
        EXPECT_EQ(pulled.y, c.pulled.y);
    }
}

// The manager works on its own thread while the parked windows belong to the test thread. Waits
// for a move therefore have to pump messages here, which is why comesBack uses waitForPumping and
// not a plain wait.
class Switching : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager.reset(new CSwitchingWndMnr());
        ASSERT_TRUE(manager->WaitUntilCreated(10000));
    }
    // The manager's thread has to be finished before the windows go, so that it cannot be working
    // on a handle that is being destroyed.
    void TearDown() override
    {
        EXPECT_TRUE(manager->QuitAndWait(30000));
        manager.reset();
        for (HWND window : windows)
            DestroyWindow(window);
    }
    // A normal window parked on another workstation, or a widget window there.
    HWND park(int screens, bool widget = false)
    {
        // A window class can be registered only once per process under one name, and several tests
        // call park, hence the static flag.
        static bool registered = false;
        if (!registered) {
            WNDCLASSW windowClass = {};
            windowClass.lpfnWndProc = DefWindowProcW;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"\u6F84\u5C7F Widget Browser test";
            RegisterClassW(&windowClass);
            registered = true;
        }
        // On a screen 1024 wide, park(3) gives x = 3112 and park(-2) gives -2008. The top of 60
        // stays within the work area, so only x is expected to change when a window is brought
        // back.
        const int x = screens * GetSystemMetrics(SM_CXSCREEN) + 40;
        HWND window = widget ? CreateWindowExW(0, L"\u6F84\u5C7F Widget Browser test", L"w", WS_POPUP | WS_VISIBLE,
                                               x, 60, 200, 150, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)
                             : CreateWindowExW(0, L"STATIC", L"far", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, 60, 300,
                                               200, nullptr, nullptr, nullptr, nullptr);
        windows.push_back(window);
        return window;
    }
    static int left(HWND window)
    {
        RECT rect;
        GetWindowRect(window, &rect);
        return rect.left;
    }
    bool comesBack(HWND window)
    {
        // The 300 is the width park gives a normal window; a widget window is 200 wide and would
        // need another middle. With a work area 1024 wide the expected left edge is 362.
        const int centred = (workArea().right - workArea().left - 300) / 2;
        return qztest::waitForPumping([&] { return left(window) == centred; }, 15000);
    }
    void post(UINT message, WPARAM wParam, HWND window)
    {
        PostMessageW(manager->GetHwnd(), message, wParam, reinterpret_cast<LPARAM>(window));
    }

    std::unique_ptr<CSwitchingWndMnr> manager;
    std::vector<HWND> windows;
};

TEST_F(Switching, ATaskBarButtonBringsTheWindowToTheMiddle)
{
    HWND window = park(3);
    ASSERT_TRUE(CShareInfo::IsTopLevelWindow(window));
    post(WM_DESK_RESTORE_WINDOW, RESTORE_FROM_TASK_BAR, window);
    EXPECT_TRUE(comesBack(window));
}

TEST_F(Switching, AltTabArmsForTheNextActivationOnly)
{
    HWND first = park(2);
    HWND second = park(-2);
    const int secondLeft = left(second);
    // This request names no window. The manager learns which one to bring back from the next
    // activation report.
    post(WM_DESK_RESTORE_WINDOW, RESTORE_FROM_ALT_TAB, nullptr);
    // The shell hook's report (the real registration does nothing under Wine).
    post(CSwitchingWndMnr::shellHookMessage(), HSHELL_WINDOWACTIVATED, first);
    EXPECT_TRUE(comesBack(first));
    post(CSwitchingWndMnr::shellHookMessage(), HSHELL_RUDEAPPACTIVATED, second);
    // The manager has handled the second report once a later request has come through.
    HWND marker = park(4);
    post(WM_DESK_RESTORE_WINDOW, RESTORE_FROM_TASK_BAR, marker);
    EXPECT_TRUE(comesBack(marker));
    // The rude activation is a second report after the request was used up, so the window two
    // screens to the left must not have moved at all.
    EXPECT_EQ(left(second), secondLeft) << "disarmed after the first activation";
}

TEST_F(Switching, RestoreAllLeavesWidgetWindowsOnTheirWorkstation)
{
    HWND window = park(3);
    HWND widget = park(3, true);
    // The widget's position is read before the request, and it is compared only after the normal
    // window has come back, when the request has demonstrably been acted on.
    const int widgetLeft = left(widget);
    post(WM_DESK_SHOW_ALL, 1, nullptr);
    EXPECT_TRUE(comesBack(window));
    EXPECT_EQ(left(widget), widgetLeft);
}

TEST_F(Switching, ForgedStepsAndUnknownSourcesAreIgnored)
{
    HWND window = park(3);
    const int before = left(window);
    // A step naming a slot that does not hold the window, a slot past the table, and a source nobody sends.
    post(CSwitchingWndMnr::WM_SWM_PULL_WINDOW, 0, window);
    post(CSwitchingWndMnr::WM_SWM_EXAMINE, 300, window);
    post(WM_DESK_RESTORE_WINDOW, 9, window);
    // Messages posted to one thread's window are taken in the order they were posted, so the
    // marker's return shows that the three requests above were already taken from the queue.
    HWND marker = park(4);
    post(WM_DESK_RESTORE_WINDOW, RESTORE_FROM_TASK_BAR, marker);
    EXPECT_TRUE(comesBack(marker));
    EXPECT_EQ(left(window), before);
}

}  // namespace
