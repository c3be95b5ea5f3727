// The hook library in a stand-in shell that Wine runs as another Windows version than the test: the version is
// set for that one program, on the default desktop (so this program runs alone).
#include <gtest/gtest.h>

#include "ShellRig.h"
#include "deskhub/ShellHooks.h"
#include "deskhub/SystemShellActions.h"
#include "share/CCfgFile.h"
#include "share/DeskMessages.h"
#include "tests/support/StandInShell.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

namespace {

using qztest::StandInShellOptions;
using qztest::TaskBarStyle;

TEST(ShellVersion, FailureInsideTheShellIsUndoneAndReported)
{
    // deskhub, on Windows 7, finds the Windows 7 task bar; the shell side, which Wine runs as Windows XP, finds no
    // task-button window of its kind: its desktop part fails after subclassing the view and the list view.
    qztest::TestEnvironment env;
    ASSERT_TRUE(CCfgFile::CheckConfigFile());
    qztest::ScopedEnvVar deskhubVersion(L"QZSHARE_OSVER", std::wstring(L"3"));
    qztest::StandInShell xpShell;
    StandInShellOptions options;
    options.wineVersion = L"winxp";
    options.taskBar = TaskBarStyle::Win7;
    options.ownDesktop = false;
    options.child.extraEnv = {{L"QZSHARE_OSVER", L""}};  // the shell side asks the system
    ASSERT_TRUE(xpShell.start(options));
    {
        RecordingWindow strip(SHRINK_WINDOW_CLASS);
        const HWND listView = SystemShellActions().desktopListView();
        ShellProbe probe(listView);
        const auto original = probe.procedures();
        ASSERT_TRUE(original);

        ShellHooks hooks(shellTapPath());
        int code = -1;
        EXPECT_TRUE(hooks.install(listView, code)) << "the shell side answers even when it failed";
        ASSERT_TRUE(qztest::waitForPumping([&] { return strip.find(WM_DESK_QUIT).has_value(); }, 5000));
        EXPECT_EQ(strip.find(WM_DESK_QUIT)->wParam, WPARAM(1));
        EXPECT_EQ(strip.find(WM_DESK_QUIT)->lParam, LPARAM(103));
        EXPECT_EQ(probe.procedures(), original);
        hooks.uninstall();
    }
}

}  // namespace
