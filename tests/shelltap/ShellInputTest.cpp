// The hooks that watch the user: hot keys through the low-level keyboard hook, and the Alt-Tab window's hook, with
// real input and real windows of deskhub's classes as receivers.
#include <gtest/gtest.h>

#include <thread>

#include "ShellRig.h"
#include "deskhub/ShellHooks.h"
#include "deskhub/SystemShellActions.h"
#include "share/CCfgFile.h"
#include "share/DeskMessages.h"
#include "tests/support/StandInShell.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

namespace {

INPUT keyInput(WORD virtualKey, bool release)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
    return input;
}

// Presses the modifiers, presses and releases the key, then releases the modifiers.
void typeChord(std::initializer_list<WORD> modifiers, WORD key)
{
    std::vector<INPUT> inputs;
    for (WORD modifier : modifiers)
        inputs.push_back(keyInput(modifier, false));
    inputs.push_back(keyInput(key, false));
    inputs.push_back(keyInput(key, true));
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
        inputs.push_back(keyInput(*it, true));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

class ShellInput : public ::testing::Test
{
protected:
    bool startShell(const wchar_t* version)
    {
        osVersion_.emplace(L"QZSHARE_OSVER", std::wstring(version));
        // deskhub checks its configuration before it starts the shell side: the default wallpaper exists.
        if (!CCfgFile::CheckConfigFile())
            return false;
        qztest::StandInShellOptions options;
        options.taskBar = version[0] == L'3' ? qztest::TaskBarStyle::Win7 : qztest::TaskBarStyle::XP;
        options.ownDesktop = false;  // input reaches the default desktop only; this program runs alone
        return shell_.start(options);
    }

    qztest::TestEnvironment env_;
    std::optional<qztest::ScopedEnvVar> osVersion_;
    qztest::StandInShell shell_;
};

struct HotKeyCase
{
    const char* name;
    std::initializer_list<WORD> modifiers;
    WORD key;
    WPARAM wParam;
    LPARAM lParam;
    UINT message;
};

// Wine never sets the Alt flag (LLKHF_ALTDOWN) on injected keys, so the rows that need it (Alt+arrows, Alt+Tab)
// are checked by the hot-key table alone; these rows read the key states.
TEST_F(ShellInput, HotKeysReachTheStrip)
{
    ASSERT_TRUE(startShell(L"1"));
    RecordingWindow strip(SHRINK_WINDOW_CLASS);
    ShellHooks hooks(shellTapPath());
    ASSERT_TRUE(installCleanly(hooks, SystemShellActions().desktopListView()));
    const HotKeyCase cases[] = {
        {"windows key s: search", {VK_LWIN}, 'S', 0, 0, WM_DESK_TOGGLE_SEARCH},
        {"ctrl alt right: next, carrying", {VK_CONTROL, VK_MENU}, VK_RIGHT, 0x10001, 1, WM_DESK_SWITCH_WORKSTATION},
        {"ctrl alt left: previous, carrying", {VK_CONTROL, VK_MENU}, VK_LEFT, 0x10001, 0, WM_DESK_SWITCH_WORKSTATION},
    };
    for (const HotKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = strip.messages().size();
        typeChord(c.modifiers, c.key);
        ASSERT_TRUE(qztest::waitForPumping([&] { return strip.messages().size() > before; }, 5000));
        const RecordedMessage& posted = strip.messages()[before];
        EXPECT_EQ(posted.message, c.message);
        EXPECT_EQ(posted.wParam, c.wParam);
        EXPECT_EQ(posted.lParam, c.lParam);
    }
    // A plain S and Ctrl+Alt+Shift+Left post nothing; the next hot key is then the first message.
    const size_t before = strip.messages().size();
    typeChord({}, 'S');
    typeChord({VK_CONTROL, VK_MENU, VK_SHIFT}, VK_LEFT);
    typeChord({VK_LWIN}, 'S');
    ASSERT_TRUE(qztest::waitForPumping([&] { return strip.messages().size() > before; }, 5000));
    EXPECT_EQ(strip.messages()[before].message, WM_DESK_TOGGLE_SEARCH);
    hooks.uninstall();
}

TEST_F(ShellInput, LeftButtonUpOnTheListViewIsReportedWithTheCursorInClientCoordinates)
{
    ASSERT_TRUE(startShell(L"1"));
    const HWND listView = SystemShellActions().desktopListView();
    ShellProbe probe(listView);
    ASSERT_EQ(probe.lastDesktopButtonUp(), LPARAM(-1));
    ShellHooks hooks(shellTapPath());
    ASSERT_TRUE(installCleanly(hooks, listView));
    ASSERT_TRUE(SetCursorPos(320, 240));
    POINT client = {320, 240};
    ScreenToClient(listView, &client);
    // The message's own position is not used: the report carries where the cursor is.
    PostMessageW(listView, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    const LPARAM expected = MAKELPARAM(client.x, client.y);
    EXPECT_TRUE(qztest::waitForPumping([&] { return probe.lastDesktopButtonUp() == expected; }, 5000))
        << "last report " << probe.lastDesktopButtonUp().value_or(-2);
    hooks.uninstall();
}

TEST_F(ShellInput, AltTabHookIsNotNeededOnWindowsXp)
{
    ASSERT_TRUE(startShell(L"1"));
    ShellHooks hooks(shellTapPath());
    ASSERT_TRUE(installCleanly(hooks, SystemShellActions().desktopListView()));
    EXPECT_TRUE(hooks.installAltTabHookIfMissing());
    hooks.uninstall();
}

TEST_F(ShellInput, AltTabHookWaitsForTheSwitchWindowThenReportsTheNewForegroundWindow)
{
    ASSERT_TRUE(startShell(L"3"));
    RecordingWindow switcher(SWITCHING_MANAGER_CLASS);
    ShellHooks hooks(shellTapPath());
    ASSERT_TRUE(installCleanly(hooks, SystemShellActions().desktopListView()));
    ASSERT_EQ(FindWindowW(L"#32771", nullptr), nullptr);
    EXPECT_FALSE(hooks.installAltTabHookIfMissing());
    EXPECT_FALSE(hooks.installAltTabHookIfMissing());

    // The Alt-Tab window on a thread of its own, as the shell has it.
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND altTab = nullptr;
    DWORD altTabThread = 0;
    std::thread owner([&] {
        RecordingWindow window(L"TaskSwitcherWnd");
        altTab = window.handle();
        altTabThread = GetCurrentThreadId();
        SetEvent(ready);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0)
            DispatchMessageW(&message);
    });
    WaitForSingleObject(ready, 5000);
    EXPECT_TRUE(hooks.installAltTabHookIfMissing());

    const HWND foreground = CreateWindowExW(0, L"STATIC", L"front", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                            nullptr, nullptr, nullptr);
    SetForegroundWindow(foreground);
    qztest::pumpMessages();
    const HWND front = GetForegroundWindow();
    EXPECT_NE(front, nullptr) << "no foreground window whose report could be checked";
    DWORD_PTR result = 0;
    SendMessageTimeoutW(altTab, WM_ACTIVATE, WA_INACTIVE, 0, SMTO_ABORTIFHUNG, 5000, &result);
    EXPECT_TRUE(qztest::waitForPumping([&] { return switcher.find(WM_DESK_RESTORE_WINDOW).has_value(); }, 5000));
    if (switcher.find(WM_DESK_RESTORE_WINDOW)) {
        EXPECT_EQ(switcher.find(WM_DESK_RESTORE_WINDOW)->wParam, WPARAM(1));
        EXPECT_EQ(switcher.find(WM_DESK_RESTORE_WINDOW)->lParam, reinterpret_cast<LPARAM>(front));
    }
    hooks.uninstall();
    PostThreadMessageW(altTabThread, WM_QUIT, 0, 0);
    owner.join();
    DestroyWindow(foreground);
    CloseHandle(ready);
}

}  // namespace
