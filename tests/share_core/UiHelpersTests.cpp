#include "share/CShareInfo.h"
#include "share/ShareUiHelpers.h"
#include "share/qzTwoPointMovingCal.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

DWORD g_fakeNow = 0;
DWORD fakeClock()
{
    return g_fakeNow;
}

TEST(SlideCalculator, EasesOutFromTheStartPointToTheEndPoint)
{
    qzTwoPointMovingCal::setClockForTest(fakeClock);
    qzTwoPointMovingCal slide;
    slide.initMovePoints(POINT{0, 100}, POINT{400, 0});
    slide.setDuration(200);
    EXPECT_EQ(slide.getExpectedInterval(), 10);
    g_fakeNow = 1000;
    slide.startCalculation();
    struct Step
    {
        DWORD at;
        int x, y;
        bool finished;
    };
    // target = from + (to - from) * (1 - (1 - u)^2)
    const Step steps[] = {{0, 0, 100, false},  {50, 175, 56, false}, {100, 300, 25, false},
                          {199, 400, 0, false}, {200, 400, 0, true},  {500, 400, 0, true}};
    int left = 0, top = 100;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        g_fakeNow = 1000 + step.at;
        int dx = 0, dy = 0;
        slide.getNextMovingDistance(left, top, dx, dy);
        left += dx;
        top += dy;
        EXPECT_EQ(left, step.x);
        EXPECT_EQ(top, step.y);
        EXPECT_EQ(slide.isCalculationFinished(), step.finished);
    }
    slide.reset(false);
    EXPECT_FALSE(slide.isCalculationFinished());
    EXPECT_EQ(slide.getToPoint().x, 400);
    slide.reset(true);
    EXPECT_EQ(slide.getToPoint().x, 0);
    qzTwoPointMovingCal::setClockForTest(nullptr);
}

TEST(SlideCalculator, ZeroDurationJumpsToTheEndAndFinishes)
{
    qzTwoPointMovingCal slide;
    slide.initMovePoints(POINT{10, 10}, POINT{-30, 70});
    slide.setDuration(0);
    slide.startCalculation();
    int dx = 0, dy = 0;
    slide.getNextMovingDistance(10, 10, dx, dy);
    EXPECT_EQ(dx, -40);
    EXPECT_EQ(dy, 60);
    EXPECT_TRUE(slide.isCalculationFinished());
}

struct OwnerWindow
{
    HWND wnd;
    OwnerWindow()
    {
        wnd = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    }
    ~OwnerWindow() { DestroyWindow(wnd); }
};

TEST(ToolTipForRect, MakesOneOwnedToolOverTheRectangle)
{
    OwnerWindow owner;
    ASSERT_NE(owner.wnd, nullptr);
    RECT rect = {10, 10, 40, 30};
    HWND tip = CreateToolTipForRect(nullptr, owner.wnd, rect, L"截取widget缩略图", true);
    ASSERT_NE(tip, nullptr);
    wchar_t name[64] = {0};
    GetClassNameW(tip, name, 64);
    EXPECT_EQ(_wcsicmp(name, L"tooltips_class32"), 0);
    EXPECT_EQ(GetWindow(tip, GW_OWNER), owner.wnd);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    wchar_t text[80] = {0};
    TOOLINFOW info = {};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = owner.wnd;
    info.uId = 1;
    info.lpszText = text;
    ASSERT_TRUE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_TRUE(info.uFlags & TTF_SUBCLASS);
    EXPECT_EQ(info.rect.right, 40);
    EXPECT_STREQ(text, L"截取widget缩略图");
    EXPECT_EQ(CreateToolTipForRect(nullptr, nullptr, rect, L"x", false), nullptr);
}

TEST(MouseButton, OverrideWinsUntilCleared)
{
    setMouseLeftButtonOverride(1);
    EXPECT_TRUE(isMouseLeftButtonDown());
    setMouseLeftButtonOverride(0);
    EXPECT_FALSE(isMouseLeftButtonDown());
    setMouseLeftButtonOverride(-1);
    EXPECT_FALSE(isMouseLeftButtonDown()) << "nobody presses the button here";
}

TEST(CodeDialogs, RecordModeLogsTheTextsAndReturns)
{
    qztest::TestEnvironment env;
    qztest::ScopedEnvVar mode(L"QZSHARE_UI", L"record:" + env.path(L"ui.txt"));
    showQZUrlDialogCode(L"http://a/b", -1, L"<b>code</b>xxxx", 11, nullptr);
    showDialogCode(L"embed", 5, nullptr);
    std::string lines = qztest::readFile(env.path(L"ui.txt")).value_or("");
    EXPECT_NE(lines.find("showQZUrlDialogCode 0 0 http://a/b <b>code</b>\r\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("showDialogCode 0 0 embed\r\n"), std::string::npos) << lines;
}

struct DialogSeen
{
    std::vector<std::wstring> editTexts;
    bool found = false;
};

BOOL CALLBACK collectEdits(HWND child, LPARAM context)
{
    wchar_t name[32] = {0};
    GetClassNameW(child, name, 32);
    if (_wcsicmp(name, L"Edit") == 0) {
        wchar_t text[256] = {0};
        GetWindowTextW(child, text, 256);
        reinterpret_cast<DialogSeen*>(context)->editTexts.push_back(text);
    }
    return TRUE;
}

// Finds the dialog from another thread, reads its boxes and closes it.
DialogSeen readAndCloseDialog()
{
    DialogSeen seen;
    HWND dialog = nullptr;
    // Visible means its boxes are made and filled.
    seen.found = qztest::waitFor(
        [&] { return (dialog = FindWindowW(nullptr, L"Widget代码")) != nullptr && IsWindowVisible(dialog); }, 10000);
    if (seen.found) {
        EnumChildWindows(dialog, collectEdits, reinterpret_cast<LPARAM>(&seen));
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
    return seen;
}

TEST(CodeDialogs, ShowsAddressAndCodeAndHidesAnEmptyAddressRow)
{
    struct Case
    {
        const wchar_t* url;
        std::vector<std::wstring> edits;
    };
    const Case cases[] = {{L"http://w/1", {L"http://w/1", L"<i>x</i>"}}, {L"", {L"<i>x</i>"}}};
    for (const Case& c : cases) {
        DialogSeen seen;
        std::thread closer([&] { seen = readAndCloseDialog(); });
        showQZUrlDialogCode(c.url, -1, L"<i>x</i>", -1, nullptr);
        closer.join();
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.editTexts, c.edits);
    }
}

} // namespace
