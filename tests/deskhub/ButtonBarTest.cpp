// The button bar in this process beside the strip and a recording stand-in for the desktop list view: its place
// and faces, its slides, its options menu through real WM_COMMAND messages, and commands for the widget manager
// that never hold the GUI thread.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "DeskhubTestSupport.h"
#include "StripRig.h"
#include "deskhub/ButtonBar.h"
#include "deskhub/ManagerRequest.h"
#include "deskhub/OperTipWnd.h"
#include "deskhub/ShrinkWstWnd.h"
#include "deskhub/SystemMetrics.h"
#include "share/CCfgFile.h"
#include "share/DeskMessages.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "tests/support/WaitFor.h"

namespace {

using dhtest::ReceivedMessage;
using dhtest::StripRig;

class ButtonBar : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(rig.ready()) << rig.failure(); }
    void TearDown() override
    {
        rig.call([&] { bar.reset(); });
        COperTipWnd::DeleteInstance();
    }

    void createBar()
    {
        bool created = false;
        rig.call([&] {
            bar.reset(new CButtonBar(nullptr));
            CButtonBar::Routines routines;
            routines.setDropMode = [this](int mode) {
                dropModes.push_back(mode);
                rig.strip().SetDragDropMode(mode);
            };
            routines.hideWidgets = [this] { ++widgetsHidden; };
            bar->SetRoutines(routines);
            created = bar->LoadSkin(qztest::binDir() + L"\\Image\\") && bar->CreateBar();
        });
        ASSERT_TRUE(created);
    }
    RECT window()
    {
        RECT r = {};
        rig.call([&] { GetWindowRect(bar->GetHwnd(), &r); });
        return r;
    }
    void command(UINT id)
    {
        rig.call([&] { SendMessageW(bar->GetHwnd(), WM_COMMAND, id, 0); });
    }
    bool checked(UINT id)
    {
        bool result = false;
        rig.call([&] { result = bar->IsChecked(id); });
        return result;
    }
    std::vector<ReceivedMessage> scrollEffectsPosted()
    {
        std::vector<ReceivedMessage> kept;
        rig.call([] {});  // posted messages reach the list view on the rig's thread
        for (const ReceivedMessage& m : rig.listViewMessages())
            if (m.message == WM_DESK_SET_SCROLL_EFFECT)
                kept.push_back(m);
        return kept;
    }
    // The cursor away from the bar, where a slide out is not held back. It is the display's one, which tests
    // running beside this one may read: moved only when it lies on the bar.
    void cursorAway()
    {
        rig.call([&] {
            RECT bounds = {};
            POINT cursor = {};
            GetWindowRect(bar->GetHwnd(), &bounds);
            if (GetCursorPos(&cursor) && PtInRect(&bounds, cursor))
                SetCursorPos(10, GetSystemMetrics(SM_CYSCREEN) - 10);
        });
    }

    dhtest::GdiplusSession gdiplus;
    StripRig rig{3};
    std::unique_ptr<CButtonBar> bar;
    int widgetsHidden = 0;
    std::vector<int> dropModes;
};

TEST_F(ButtonBar, SitsAtAQuarterFromTheRightWithItsCaptionBandAboveTheScreenAndItsFacesDrawn)
{
    createBar();
    const int capH = getCaptionHeight(true);
    const SIZE face = dhtest::builtPictureSize(L"nav_normal.png");
    ASSERT_GT(face.cx, 0);
    HWND found = nullptr;
    int tools = 0;
    bool timer = false;
    Gdiplus::ARGB firstFace = 0, lastFace = 0, band = 0;
    rig.call([&] {
        found = FindWindowW(L"TLX Button Bar", L"");
        tools = static_cast<int>(SendMessageW(bar->ToolTipWindow(), TTM_GETTOOLCOUNT, 0, 0));
        timer = bar->HideTimerRunning();
        Gdiplus::Color color;
        bar->GetBackBuffer()->GetPixel(face.cx / 2, capH + face.cy / 2, &color);
        firstFace = color.GetValue();
        bar->GetBackBuffer()->GetPixel(4 * face.cx + face.cx / 2, capH + face.cy / 2, &color);
        lastFace = color.GetValue();
        bar->GetBackBuffer()->GetPixel(face.cx / 2, capH / 2, &color);
        band = color.GetValue();
    });
    EXPECT_EQ(found, bar->GetHwnd());
    const RECT r = window();
    EXPECT_EQ(r.left, 3 * GetSystemMetrics(SM_CXSCREEN) / 4);
    EXPECT_EQ(r.top, -capH);
    EXPECT_EQ(r.right - r.left, 5 * face.cx);
    EXPECT_EQ(r.bottom - r.top, capH + face.cy);
    EXPECT_EQ(tools, 5);
    EXPECT_TRUE(timer);
    // The buffer is premultiplied: a channel may differ by a rounding step.
    auto roughlyEqual = [](Gdiplus::ARGB a, Gdiplus::ARGB b) {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
                return false;
        return true;
    };
    EXPECT_PRED2(roughlyEqual, firstFace, dhtest::builtPicturePixel(L"nav_normal.png", face.cx / 2, face.cy / 2));
    EXPECT_PRED2(roughlyEqual, lastFace, dhtest::builtPicturePixel(L"option_normal.png", face.cx / 2, face.cy / 2));
    EXPECT_EQ(band >> 24, 0u) << "the caption band stays clear";
}

TEST_F(ButtonBar, SlidesOutLeavingFivePixelsAndBackInAndAMouseMoveReversesASlide)
{
    createBar();
    cursorAway();
    const int height = window().bottom - window().top;
    // Any timer tick slides it out.
    rig.call([&] { SendMessageW(bar->GetHwnd(), WM_TIMER, CButtonBar::HideTimerId, 0); });
    bool timerAfterTick = true;
    rig.call([&] { timerAfterTick = bar->HideTimerRunning(); });
    EXPECT_FALSE(timerAfterTick);
    ASSERT_TRUE(qztest::waitFor([&] { return window().bottom == CButtonBar::VisibleBand; }, 20000))
        << "bottom " << window().bottom;
    EXPECT_EQ(window().bottom - window().top, height);

    // The second start's message brings it back and starts the hide timer again.
    rig.call([&] { SendMessageW(bar->GetHwnd(), WM_DESK_SHOW_BUTTON_BAR, 0, 0); });
    ASSERT_TRUE(qztest::waitFor([&] { return window().top == -getCaptionHeight(true); }, 20000));
    bool timerAfterShow = false;
    rig.call([&] { timerAfterShow = bar->HideTimerRunning(); });
    EXPECT_TRUE(timerAfterShow);

    // A mouse move over the bar while it slides up turns the slide round at once.
    POINT target = {};
    rig.call([&] {
        SendMessageW(bar->GetHwnd(), WM_TIMER, CButtonBar::HideTimerId, 0);
        SendMessageW(bar->GetHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(3, getCaptionHeight(true) + 3));
        target = bar->MovingTask().getToPoint();
    });
    EXPECT_EQ(target.y, -getCaptionHeight(true));
    ASSERT_TRUE(qztest::waitFor([&] { return window().top == -getCaptionHeight(true); }, 20000));
}

TEST_F(ButtonBar, HoverAndPressChangeOneFaceAndAPressReleasedElsewhereIsNoClick)
{
    createBar();
    const int capH = getCaptionHeight(true);
    const int w = dhtest::builtPictureSize(L"nav_normal.png").cx;
    int states[3] = {};
    rig.call([&] {
        HWND h = bar->GetHwnd();
        SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(w + 3, capH + 3));
        states[0] = bar->Button(CButtonBar::ManagerButton).state;
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(w + 3, capH + 3));
        states[1] = bar->Button(CButtonBar::ManagerButton).state;
        // Released over another button: no command, the pressed face goes back to normal.
        SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(3 * w + 3, capH + 3));
        states[2] = bar->Button(CButtonBar::ManagerButton).state;
    });
    EXPECT_EQ(states[0], CImitateBtn::StateHover);
    EXPECT_EQ(states[1], CImitateBtn::StateDown);
    EXPECT_EQ(states[2], CImitateBtn::StateNormal);
}

TEST_F(ButtonBar, TheOptionsMenuIsTheProgramsResourceWithEachCommandUnderItsPopup)
{
    createBar();
    // command -> the captions of the popups above it, then its own.
    const std::vector<std::pair<UINT, std::vector<std::wstring>>> items = {
        {CButtonBar::IdTipsOn, {L"桌面操作提示", L"启用"}},
        {CButtonBar::IdTipsDefaults, {L"桌面操作提示", L"恢复默认"}},
        {CButtonBar::IdFramesFirst, {L"卷动效果", L"帧数", L"0"}},
        {CButtonBar::IdFramesLast, {L"卷动效果", L"帧数", L"40"}},
        {CButtonBar::IdSpeedSlow, {L"卷动效果", L"速度", L"慢"}},
        {CButtonBar::IdSpeedFast, {L"卷动效果", L"速度", L"快"}},
        {CButtonBar::IdDropIcons, {L"向缩略窗口拖入单一图片文件", L"按住Ctrl转移图标"}},
        {CButtonBar::IdAutoStart, {L"开机自动启动"}},
        {CButtonBar::IdAbout, {L"关于澄屿桌面"}},
        {CButtonBar::IdExit, {L"退出"}},
    };
    for (const auto& item : items) {
        std::vector<std::wstring> path;
        rig.call([&] {
            // Depth first through the popups, keeping the captions on the way to the command.
            std::function<bool(HMENU)> find = [&](HMENU menu) {
                for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                    wchar_t caption[64] = {};
                    GetMenuStringW(menu, i, caption, 64, MF_BYPOSITION);
                    path.push_back(caption);
                    HMENU sub = GetSubMenu(menu, i);
                    if (sub ? find(sub) : GetMenuItemID(menu, i) == item.first)
                        return true;
                    path.pop_back();
                }
                return false;
            };
            find(bar->PrepareOptionsMenu());
        });
        EXPECT_EQ(path, item.second) << item.first;
    }
}

TEST_F(ButtonBar, ScrollEffectsWriteTheirValueCheckOneItemPerGroupAndTellTheShellSide)
{
    CCfgFile::WriteValue(L"WORKSTATION", L"RefreshCountOnScroll", 0);
    CCfgFile::WriteValue(L"WORKSTATION", L"RefreshSpeedOnScroll", 7);
    createBar();
    // A stored 0 counts as the item "0"; a speed no item has leaves its group unchecked.
    EXPECT_TRUE(checked(32792));
    for (UINT id : {32801u, 32802u, 32803u})
        EXPECT_FALSE(checked(id)) << id;

    struct Case
    {
        UINT id;
        const wchar_t* key;
        int stored;
        ReceivedMessage posted;
    };
    const Case cases[] = {
        {32792, L"RefreshCountOnScroll", 1, {WM_DESK_SET_SCROLL_EFFECT, static_cast<WPARAM>(-1), 1}},
        {32800, L"RefreshCountOnScroll", 40, {WM_DESK_SET_SCROLL_EFFECT, static_cast<WPARAM>(-1), 40}},
        {32802, L"RefreshSpeedOnScroll", 0, {WM_DESK_SET_SCROLL_EFFECT, 0, -1}},
        {32803, L"RefreshSpeedOnScroll", 20, {WM_DESK_SET_SCROLL_EFFECT, 20, -1}},
    };
    for (const Case& c : cases) {
        rig.clearListViewMessages();
        command(c.id);
        EXPECT_EQ(CCfgFile::GetIntValue(L"WORKSTATION", c.key), c.stored) << c.id;
        EXPECT_EQ(scrollEffectsPosted(), std::vector<ReceivedMessage>{c.posted}) << c.id;
        EXPECT_TRUE(checked(c.id)) << c.id;
    }
    // One mark per group: the last frame item and the last speed item.
    EXPECT_FALSE(checked(32792));
    EXPECT_TRUE(checked(32800));
    EXPECT_FALSE(checked(32802));

    // Ids outside the menu's range and commands with a notification code change nothing.
    rig.clearListViewMessages();
    command(32791);
    rig.call([&] { SendMessageW(bar->GetHwnd(), WM_COMMAND, MAKEWPARAM(32793, 1), 0); });
    EXPECT_TRUE(scrollEffectsPosted().empty());
    EXPECT_EQ(CCfgFile::GetIntValue(L"WORKSTATION", L"RefreshCountOnScroll"), 40);
}

TEST_F(ButtonBar, TheDropBehaviourGoesToTheStripOnlyWhenItChanges)
{
    CCfgFile::WriteValue(L"WORKSTATION", L"ShrinkWndDragDrop", 1);
    createBar();
    EXPECT_TRUE(checked(CButtonBar::IdDropWallpaper));
    EXPECT_FALSE(checked(CButtonBar::IdDropIcons));
    // Already chosen: the strip is not told again.
    command(CButtonBar::IdDropWallpaper);
    EXPECT_TRUE(dropModes.empty());

    command(CButtonBar::IdDropIcons);
    EXPECT_EQ(dropModes, std::vector<int>{0});
    EXPECT_EQ(CCfgFile::GetIntValue(L"WORKSTATION", L"ShrinkWndDragDrop"), 0);
    EXPECT_EQ(rig.strip().DragDropMode(), 0);
    EXPECT_TRUE(checked(CButtonBar::IdDropIcons));
    EXPECT_FALSE(checked(CButtonBar::IdDropWallpaper));
}

TEST_F(ButtonBar, ExitWithoutALibraryHidesNoWidgetsAndQuitsThroughTheStrip)
{
    createBar();
    bool quit = false;
    rig.call([&] { rig.strip().SetQuitRoutine([&quit] { quit = true; }); });
    // The library is the application's; a bar without one quits all the same.
    rig.call([&] { SendMessageW(bar->GetHwnd(), WM_COMMAND, CButtonBar::IdExit, 0); });
    ASSERT_TRUE(qztest::waitFor([&] {
        bool seen = false;
        rig.call([&] { seen = quit; });
        return seen;
    }, 20000));
    EXPECT_EQ(widgetsHidden, 0) << "no library, no widget instances";
}

// Commands for the widget manager, against a real hub playing the manager.
class ManagerCommands : public ::testing::Test
{
protected:
    static std::string channelName()
    {
        return "qzt-bar-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
    }
    void TearDown() override
    {
        if (client)
            client->Release();
        if (hub)
            hub->Release();
    }
    static void record(qzCmdMsg* msg)
    {
        received.push_back(msg->getMsg());
        msg->Release();
    }
    // Pumps this thread's timers (the request's poll) until the hub holds count commands.
    bool pumpUntilReceived(size_t count, DWORD ms)
    {
        return qztest::waitFor([&] {
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&m);
            if (hub)
                hub->dispatchCmdMsgs();
            return received.size() >= count;
        }, ms);
    }

    qztest::TestEnvironment env;
    std::string name = channelName();
    qzCmdMsgDuplexChannel* client = qzCmdMsgDuplexChannel::createClient(name.c_str(), QZCR_DESKTOP, QZCR_MANAGER);
    qzCmdMsgDuplexChannel* hub = nullptr;
    int launches = 0;
    static std::vector<EnumQZCmdMsg> received;
};
std::vector<EnumQZCmdMsg> ManagerCommands::received;

TEST_F(ManagerCommands, AMissingManagerIsStartedOnceAndItsCommandsWaitWithoutHoldingTheThread)
{
    received.clear();
    ASSERT_NE(client, nullptr);
    ManagerRequest request([this] { return client; }, [this] { ++launches; return true; });
    EXPECT_EQ(request.send(QZCMD_SHOW_MANAGER_WINDOW), ManagerRequest::Outcome::Waiting);
    EXPECT_EQ(request.send(QZCMD_SHOW_ADD_WIDGET_WINDOW), ManagerRequest::Outcome::Waiting);
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(request.waitingCount(), 2u);
    EXPECT_FALSE(request.sendIfAttached(QZCMD_EXIT)) << "an exit never waits for a manager";

    // The manager comes up: the waiting commands reach it in order, the poll stops.
    hub = qzCmdMsgDuplexChannel::createHub(name.c_str(), QZCR_MANAGER);
    ASSERT_NE(hub, nullptr);
    hub->setCmdProcessFunc(&ManagerCommands::record);
    ASSERT_TRUE(pumpUntilReceived(2, 30000));
    EXPECT_EQ(received, (std::vector<EnumQZCmdMsg>{QZCMD_SHOW_MANAGER_WINDOW, QZCMD_SHOW_ADD_WIDGET_WINDOW}));
    EXPECT_EQ(request.waitingCount(), 0u);
    EXPECT_FALSE(request.IsRunning());

    // Attached now: written at once, nothing started.
    EXPECT_EQ(request.send(QZCMD_SHOW_MANAGER_WINDOW), ManagerRequest::Outcome::Sent);
    EXPECT_TRUE(request.sendIfAttached(QZCMD_EXIT));
    ASSERT_TRUE(pumpUntilReceived(4, 30000));
    EXPECT_EQ(received.back(), QZCMD_EXIT);
    EXPECT_EQ(launches, 1);
}

TEST_F(ManagerCommands, AManagerThatNeverAttachesHasItsCommandDroppedAfterTheDeadline)
{
    received.clear();
    ManagerRequest request([this] { return client; }, [this] { ++launches; return true; }, 300);
    EXPECT_EQ(request.send(QZCMD_SHOW_MANAGER_WINDOW), ManagerRequest::Outcome::Waiting);
    ASSERT_TRUE(qztest::waitFor([&] {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&m);
        return request.waitingCount() == 0;
    }, 30000));
    EXPECT_FALSE(request.IsRunning());

    // A manager that cannot be started, and no channel at all.
    ManagerRequest unstartable([this] { return client; }, [] { return false; });
    EXPECT_EQ(unstartable.send(QZCMD_SHOW_MANAGER_WINDOW), ManagerRequest::Outcome::LaunchFailed);
    EXPECT_EQ(unstartable.waitingCount(), 0u);
    ManagerRequest channelless([] { return static_cast<qzCmdMsgDuplexChannel*>(nullptr); }, [this] { ++launches; return true; });
    EXPECT_EQ(channelless.send(QZCMD_SHOW_ADD_WIDGET_WINDOW), ManagerRequest::Outcome::NoChannel);
    EXPECT_EQ(launches, 1);
}

}  // namespace
