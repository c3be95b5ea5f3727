// The desktop program's rules for its widget hosts, without processes.
#include "deskhub/WidgetHostRules.h"
#include "deskhub/WidgetHostSupervision.h"
#include "deskhub/WidgetErrorDialog.h"
#include "deskhub/qzShowWidget.h"
#include "deskhub/qzWidgetProcessControl.h"

#include "share/qzLibrary.h"

#include <gtest/gtest.h>

namespace {

// Commands and show requests can arrive as soon as the callbacks are registered, before any workstation is shown.
TEST(SupervisionRules, RegisteringTheCallbacksBindsTheLibrary)
{
    qzLibrary library;
    WidgetHostSupervision supervision;
    EXPECT_EQ(supervision.showWidgetCallbacks(library), &qzShowWidget::instance());
    EXPECT_EQ(qzShowWidget::instance().getLibrary(), &library);
    qzShowWidget::instance().setLibrary(nullptr);
}

TEST(SupervisionRules, ChannelNamesCarryPointerIdAndCounter)
{
    EXPECT_EQ(makeHostChannelName(reinterpret_cast<void*>(0x00A41F28), 26, 3), "DesktopCommunWidgetExe00A41F281a3");
    EXPECT_EQ(makeHostChannelName(reinterpret_cast<void*>(0x10), 255, 16), "DesktopCommunWidgetExe00000010ff10");
    // Two starts for one instance differ by the counter.
    EXPECT_NE(makeHostChannelName(reinterpret_cast<void*>(0x10), 7, 1), makeHostChannelName(reinterpret_cast<void*>(0x10), 7, 2));
}

TEST(SupervisionRules, CommandLineQuotesProgramChannelAndFlag)
{
    EXPECT_EQ(makeHostCommandLine(L"C:\\Program Files\\Suite", L"DesktopCommunWidgetExe00A41F281a3", 26, true),
              L"\"C:\\Program Files\\Suite\\tilehost.exe\" \"DesktopCommunWidgetExe00A41F281a3\" 26 \"true\"");
    EXPECT_EQ(makeHostCommandLine(L"C:\\s", L"c", -4, false), L"\"C:\\s\\tilehost.exe\" \"c\" -4 \"false\"");
}

TEST(SupervisionRules, CascadeWrapsBeforeTheEdges)
{
    CascadePosition cascade;
    std::vector<POINT> points;
    for (int i = 0; i < 21; ++i)
        points.push_back(cascade.next(1024, 768));
    EXPECT_EQ(points[0].x, 256);
    EXPECT_EQ(points[0].y, 192);
    EXPECT_EQ(points[1].x, 276);
    EXPECT_EQ(points[1].y, 212);
    EXPECT_EQ(points[8].y, 352);   // y runs up to 352
    EXPECT_EQ(points[9].y, 192);   // and starts again after nine calls
    EXPECT_EQ(points[18].x, 616);  // x runs up to 616
    EXPECT_EQ(points[19].x, 256);  // and starts again after nineteen
}

TEST(SupervisionRules, WorkstationRectangleTest)
{
    const struct
    {
        RECT widget;
        int desktop, current;
        bool strip, expected;
    } cases[] = {
        {{100, 100, 300, 300}, 0, 0, true, true},
        {{100, 100, 300, 300}, 1, 0, true, false},    // one screen width to the right
        {{-150, 100, 50, 300}, 1, 0, true, true},     // moved to 1130..1330: partly on the screen
        {{-1300, 100, -1100, 300}, 0, 1, true, false},
        {{1200, 100, 1400, 300}, 0, 0, true, true},   // partly on the screen
        {{100, 100, 300, 300}, 1, 0, false, true},    // no strip: no shift
        {{100, 100, 300, 300}, -1, 0, true, true},    // unknown workstation: no shift
        {{2000, 100, 2200, 300}, 0, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.widget.left);
        EXPECT_EQ(liesOnWorkstation(c.widget, c.desktop, c.current, c.strip, 1280, 1024), c.expected);
    }
}

TEST(SupervisionRules, WatchdogDecision)
{
    const struct
    {
        DWORD since;
        bool gone;
        EnumWatchdogAction action;
    } cases[] = {
        {0, false, EWA_PING},         {5000, false, EWA_PING},        {5000, true, EWA_PING},
        {5001, true, EWA_DIALOG_ENDED}, {20000, true, EWA_DIALOG_ENDED}, {5001, false, EWA_WAIT},
        {10000, false, EWA_WAIT},     {10001, false, EWA_DIALOG_SILENT},
        {0xFFFFFFF0u, false, EWA_DIALOG_SILENT},  // a heartbeat time ahead of now wraps to a long silence
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.since);
        EXPECT_EQ(watchdogDecision(c.since, c.gone), c.action);
    }
}

TEST(SupervisionRules, ErrorDialogCentresOverTheArea)
{
    POINT at{};
    ASSERT_TRUE(errorDialogOrigin(RECT{100, 50, 500, 350}, SIZE{200, 100}, at));
    EXPECT_EQ(at.x, 200);
    EXPECT_EQ(at.y, 150);
    ASSERT_TRUE(errorDialogOrigin(RECT{100, 50, 250, 350}, SIZE{200, 100}, at));
    EXPECT_EQ(at.x, 100) << "wider than the area: left edge";
    EXPECT_FALSE(errorDialogOrigin(RECT{100, 50, 100, 350}, SIZE{200, 100}, at));
}

TEST(SupervisionRules, TheErrorDialogsCloseBoxLeavesNoHandleBehind)
{
    auto* control = new qzWidgetProcessControl(nullptr);
    control->dialogState = 1;
    int answered = 0;
    control->dialog = WidgetErrorDialog::create(control, 1, answered);
    ASSERT_NE(control->dialog, nullptr);
    const HWND dialog = control->dialog;
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(control->dialog, nullptr) << "a dead handle would be destroyed again once reused";
    EXPECT_EQ(control->dialogState, 1) << "the close box keeps the dialog's state";
    control->Release();
}

}  // namespace
