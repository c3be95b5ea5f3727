// The task bar inside the stand-in shell: the clicks that bring a window to the current workstation are reported to
// deskhub, on the Windows 7 task bar and on the XP one, and what the task bar's messages point to is never trusted.
#include <gtest/gtest.h>

#include <optional>

#include "ShellRig.h"
#include "deskhub/ShellHooks.h"
#include "deskhub/SystemShellActions.h"
#include "share/CCfgFile.h"
#include "share/DeskMessages.h"
#include "tests/support/StandInShell.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

namespace {

using qztest::TaskBarStyle;

constexpr int WaitMs = 20000;
// The two messages carry the activated window differently: the XP one in wParam, the Windows 7 one
// in lParam, with wParam telling the kind of activation.
constexpr UINT BandActivateXP = 139;
constexpr UINT BandActivateWin7 = 0xC02B;
// Addresses that hold nothing in the shell's process.
const LPARAM Nowhere[] = {0x10, static_cast<LPARAM>(0x7FFF0000), static_cast<LPARAM>(0xFFFFFFF0u)};

// A test calls start() first and then onInstalledShell(), which fills windows_ and target_; the
// other helpers rely on both.
class ShellTaskBar : public ::testing::Test
{
protected:
    void start(TaskBarStyle taskBar, const wchar_t* osVersion)
    {
        // The version is set here for this process and below for the shell, so that both sides
        // look for the same kind of task bar. It must agree with the style passed along with it.
        osVersion_.emplace(L"QZSHARE_OSVER", std::wstring(osVersion));
        ASSERT_TRUE(CCfgFile::CheckConfigFile());
        qztest::StandInShellOptions options;
        options.taskBar = taskBar;
        options.child.extraEnv = {{L"QZSHARE_OSVER", osVersion}};
        options.ownDesktop = true;
        ASSERT_TRUE(shell_.start(options));
    }

    static void send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        DWORD_PTR result = 0;
        // The time limit turns a shell that hangs or has died into a test failure instead of
        // blocking the test for good.
        EXPECT_TRUE(SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 10000, &result))
            << "the shell's task bar answers message " << message;
    }

    // Runs `clicks` against the shell's task bar and tells whether `target` was reported, with the tip.
    template <typename Clicks>
    void expectReport(const char* what, bool expected, Clicks clicks)
    {
        SCOPED_TRACE(what);
        // Fresh recorders for each case keep a report of an earlier case from counting in this
        // one. They exist before the clicks run, so that a report finds its receiver.
        RecordingWindow strip(SHRINK_WINDOW_CLASS);
        RecordingWindow switcher(SWITCHING_MANAGER_CLASS);
        clicks();
        // A message sent after the clicks comes back only when the task-bar thread has handled them.
        send(windows_.taskBand, WM_NULL, 0, 0);
        if (expected) {
            // The two reports go to different windows, so each is waited for on its own; the first
            // must also name the very window that was activated.
            ASSERT_TRUE(qztest::waitForPumping([&] { return switcher.find(WM_DESK_RESTORE_WINDOW).has_value(); },
                                               WaitMs));
            EXPECT_EQ(switcher.find(WM_DESK_RESTORE_WINDOW)->wParam, RESTORE_FROM_TASK_BAR);
            EXPECT_EQ(switcher.find(WM_DESK_RESTORE_WINDOW)->lParam, reinterpret_cast<LPARAM>(target_));
            ASSERT_TRUE(qztest::waitForPumping([&] { return strip.find(WM_DESK_SHOW_TIP).has_value(); }, WaitMs));
            EXPECT_EQ(strip.find(WM_DESK_SHOW_TIP)->wParam, WPARAM(5));
        } else {
            // The recorders' procedure runs only while this thread takes messages, so whatever is
            // queued is let in before a report is declared absent.
            qztest::pumpMessages();
            EXPECT_FALSE(switcher.find(WM_DESK_RESTORE_WINDOW).has_value());
        }
        // A shell that crashed would report nothing either, and a case expecting silence would
        // pass without this check.
        EXPECT_TRUE(shell_.process().running());
    }

    void pressAndRelease() const
    {
        // Posted messages pass through the queue of the buttons' thread as mouse input does, and
        // two posts from one thread keep their order.
        PostMessageW(windows_.taskButtons, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageW(windows_.taskButtons, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }

    template <typename Body>
    void onInstalledShell(Body body)
    {
        shell_.onDesktop([&] {
            const HWND listView = SystemShellActions().desktopListView();
            ShellHooks hooks(shellTapPath());
            // A failed assertion returns from this lambda only: the body is skipped, but the shell
            // is still stopped below.
            ASSERT_TRUE(installCleanly(hooks, listView));
            windows_ = shell_.findWindows();
            // A window of this process, never shown; its handle is the value the reports are
            // compared with.
            target_ = CreateWindowExW(0, L"STATIC", L"qzt task window", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
            body();
            DestroyWindow(target_);
            // Sent, not posted, so the shell side has dealt with the quit message before the hooks
            // are removed.
            send(listView, WM_DESK_QUIT, 0, 0);
            hooks.uninstall();
        });
        // Exit code 0 shows that the shell also ended normally after the hooks were gone.
        EXPECT_EQ(shell_.stop(), DWORD(0));
    }

    // Members are destroyed in reverse order, so the shell goes before the version variable and
    // the test environment it was started with.
    qztest::TestEnvironment env_;
    std::optional<qztest::ScopedEnvVar> osVersion_;
    qztest::StandInShell shell_;
    qztest::StandInShellWindows windows_;
    HWND target_ = nullptr;
};

// The cases share one shell and run in order, so whatever state one leaves in the hook library
// meets the next.
TEST_F(ShellTaskBar, Windows7ReportsTheActivatedWindowAfterAClick)
{
    start(TaskBarStyle::Win7, L"3");
    onInstalledShell([&] {
        const LPARAM target = reinterpret_cast<LPARAM>(target_);
        expectReport("press, release, activation", true, [&] {
            pressAndRelease();
            PostMessageW(windows_.taskBand, BandActivateWin7, 0x10, target);
        });
        // Following a reported click, this also shows that the earlier press does not count for a
        // second activation.
        expectReport("a release without a press", false, [&] {
            PostMessageW(windows_.taskButtons, WM_LBUTTONUP, 0, 0);
            PostMessageW(windows_.taskBand, BandActivateWin7, 0x10, target);
        });
        expectReport("activation not by a click", false, [&] {
            pressAndRelease();
            // Only wParam differs from the first case, 2 instead of 0x10, so it alone must hold
            // back the report.
            PostMessageW(windows_.taskBand, BandActivateWin7, 2, target);
        });
        // Anyone can send the band this number with any lParam: it is read without faulting, and names no window.
        expectReport("activation pointing nowhere", false, [&] {
            for (LPARAM address : Nowhere) {
                pressAndRelease();
                // Sending makes the band answer for each address before the next round begins, so
                // a failure shows up at the address that caused it.
                send(windows_.taskBand, BandActivateWin7, 0x10, address);
            }
        });
        // Repeats the first case to show that the refused activations have not stopped the
        // reporting.
        expectReport("still reporting afterwards", true, [&] {
            pressAndRelease();
            PostMessageW(windows_.taskBand, BandActivateWin7, 0x10, target);
        });
    });
}

TEST_F(ShellTaskBar, WindowsXPReportsTheBandsActivation)
{
    start(TaskBarStyle::XP, L"1");
    onInstalledShell([&] {
        expectReport("release, then message 139", true, [&] {
            pressAndRelease();
            PostMessageW(windows_.taskBand, BandActivateXP, reinterpret_cast<WPARAM>(target_), 0);
        });
        // The message equals the one just reported; only the click is lacking, so one click must
        // serve one activation.
        expectReport("message 139 unarmed", false, [&] {
            PostMessageW(windows_.taskBand, BandActivateXP, reinterpret_cast<WPARAM>(target_), 0);
        });
    });
}

}  // namespace
