// The hook library inside a real second process, the stand-in shell: the start-up handshake, the subclasses it
// puts on the shell's windows and takes off again, and the failures it reports.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <fstream>
#include <string>

#include "RecordingShellActions.h"
#include "ShellRig.h"
#include "deskhub/ShellChecks.h"
#include "deskhub/ShellHooks.h"
#include "deskhub/SystemShellActions.h"
#include "share/CCfgFile.h"
#include "share/DeskMessages.h"
#include "shelltap/WaitEventName.h"
#include "tests/support/StandInShell.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

namespace {

using qztest::StandInShell;
using qztest::StandInShellOptions;
using qztest::TaskBarStyle;

// Each stand-in runs on a desktop of its own, where this test's windows of deskhub's classes are the only ones.
constexpr bool ShellOnOwnDesktop = true;

struct ShellVersion
{
    const char* name;
    TaskBarStyle taskBar;
    const wchar_t* osVersion;  // the shell's and the desktop program's QZSHARE_OSVER
};

const ShellVersion versions[] = {
    {"Windows XP", TaskBarStyle::XP, L"1"},
    {"Windows 7", TaskBarStyle::Win7, L"3"},
};

class ShellHandshake : public ::testing::Test
{
protected:
    // The stand-in runs with its own OS version; the test process plays deskhub with `deskhubVersion`.
    bool startShell(TaskBarStyle taskBar, const wchar_t* shellVersion, const wchar_t* deskhubVersion,
                    const wchar_t* bandName = L"Running applications")
    {
        osVersion_.emplace(L"QZSHARE_OSVER", std::wstring(deskhubVersion));
        // deskhub checks its configuration before it starts the shell side: the default wallpaper exists.
        if (!CCfgFile::CheckConfigFile())
            return false;
        StandInShellOptions options;
        options.taskBar = taskBar;
        options.bandName = bandName;
        options.child.extraEnv = {{L"QZSHARE_OSVER", shellVersion}};
        options.ownDesktop = ShellOnOwnDesktop;
        return shell_.start(options);
    }

    static bool deliverQuitToListView(HWND listView)
    {
        DWORD_PTR result = 0;
        return SendMessageTimeoutW(listView, WM_DESK_QUIT, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
    }

    // Runs `body` on the desktop of a stand-in of each version, which ends cleanly afterwards.
    template <typename Body>
    void onEachVersion(Body body)
    {
        for (const ShellVersion& version : versions) {
            SCOPED_TRACE(version.name);
            ASSERT_TRUE(startShell(version.taskBar, version.osVersion, version.osVersion));
            shell_.onDesktop([&] { body(version); });
            ASSERT_EQ(shell_.stop(), DWORD(0));
        }
    }

    qztest::TestEnvironment env_;
    std::optional<qztest::ScopedEnvVar> osVersion_;
    StandInShell shell_;
};

TEST_F(ShellHandshake, SubclassesTheShellOnceAndGivesItsWindowsBack)
{
    onEachVersion([&](const ShellVersion&) {
        RecordingWindow strip(SHRINK_WINDOW_CLASS);
        const HWND listView = SystemShellActions().desktopListView();
        ASSERT_NE(listView, nullptr);
        ShellProbe probe(listView);
        const auto original = probe.procedures();
        ASSERT_TRUE(original);

        ShellHooks hooks(shellTapPath());
        ASSERT_TRUE(installCleanly(hooks, listView));
        const auto subclassed = probe.procedures();
        ASSERT_TRUE(subclassed);
        for (size_t i = 0; i < original->size(); ++i)
            EXPECT_NE((*subclassed)[i], (*original)[i]) << "window " << i;

        // Start-up messages from anyone, to both shell threads, change nothing any more.
        const DWORD taskBarThread = windowThread(shell_.findWindows().taskButtons);
        for (int i = 0; i < 3; ++i) {
            PostThreadMessageW(windowThread(listView), WM_DESK_HOOK_INIT, 1, 0);
            PostThreadMessageW(taskBarThread, WM_DESK_HOOK_INIT, 1, 0);
        }
        EXPECT_EQ(probe.procedures(), subclassed);

        ASSERT_TRUE(deliverQuitToListView(listView));
        EXPECT_EQ(probe.procedures(), original);
        qztest::pumpMessages();
        EXPECT_FALSE(strip.find(WM_DESK_QUIT)) << "a working start-up reports no failure";
        hooks.uninstall();
    });
}

TEST_F(ShellHandshake, ShellChecksPassOverTheStandInShell)
{
    onEachVersion([&](const ShellVersion&) {
        // The view sits under Progman: nothing to repair, whatever the theme.
        RecordingShellActions recorded;
        recorded.theme = env_.writeFile(L"slides.theme", "[Slideshow]\r\nInterval=1000\r\n");
        EXPECT_TRUE(ShellChecks(recorded).checkShell());
        EXPECT_TRUE(recorded.actions.empty());
        // The system's own settings of this prefix: read, and written only were they to hide the desktop.
        SystemShellActions system;
        int exitCode = 0;
        EXPECT_TRUE(ShellChecks(system).checkSystem(exitCode));
        EXPECT_EQ(exitCode, 0);
        EXPECT_FALSE(system.shellFlag(SSF_HIDEICONS));
        EXPECT_FALSE(system.shellFlag(SSF_DESKTOPHTML));
    });
}

TEST_F(ShellHandshake, InstallerFailsWithoutTheTaskBand)
{
    ASSERT_TRUE(startShell(TaskBarStyle::XP, L"1", L"1", L"Some other band"));
    shell_.onDesktop([&] {
        const HWND listView = SystemShellActions().desktopListView();
        ShellProbe probe(listView);
        const auto original = probe.procedures();
        ShellHooks hooks(shellTapPath());
        int code = -1;
        EXPECT_FALSE(hooks.install(listView, code));
        EXPECT_EQ(code, 103);
        EXPECT_EQ(probe.procedures(), original);
        hooks.uninstall();
    });
}

TEST_F(ShellHandshake, MissingListViewOrLibrary)
{
    EXPECT_EQ(ShellHooks().libraryPath(), qztest::binDir() + L"\\shelltap.dll") << "never found by the search path";
    // A program path that names no folder gives no library, never the bare name.
    const std::pair<const wchar_t*, const wchar_t*> paths[] = {
        {L"C:\\Program Files\\qz\\deskhub.exe", L"C:\\Program Files\\qz\\shelltap.dll"},
        {L"\\\\server\\share\\deskhub.exe", L"\\\\server\\share\\shelltap.dll"},
        {L"", L""},
        {L"deskhub.exe", L""},
        {L"\\deskhub.exe", L""},
    };
    for (const auto& path : paths)
        EXPECT_EQ(ShellHooks::libraryPathBeside(path.first), std::wstring(path.second)) << qztest::narrow(path.first);
    int code = -1;
    ShellHooks hooks(shellTapPath());
    EXPECT_FALSE(hooks.install(nullptr, code));
    EXPECT_EQ(code, 102);

    ShellHooks missing(env_.path(L"shelltap.dll"));
    const HWND someWindow = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(missing.install(someWindow, code));
    EXPECT_EQ(code, 103);
    EXPECT_FALSE(missing.loaded());

    // A library without the entry points is refused each time, never called.
    ShellHooks foreign(qztest::binDir() + L"\\procprobe.dll");
    for (int attempt = 0; attempt < 2; ++attempt) {
        code = -1;
        EXPECT_FALSE(foreign.install(someWindow, code)) << "attempt " << attempt;
        EXPECT_EQ(code, 103) << "attempt " << attempt;
        EXPECT_FALSE(foreign.loaded()) << "attempt " << attempt;
    }
    DestroyWindow(someWindow);
}

TEST_F(ShellHandshake, UnansweredHandshakeGivesUpAfterItsPosts)
{
    ASSERT_TRUE(startShell(TaskBarStyle::XP, L"1", L"1"));
    shell_.onDesktop([&] {
        // The posts go to this thread, where no hook answers them.
        const HWND silent = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ShellHooks hooks(shellTapPath());
        int code = -1;
        const DWORD start = GetTickCount();
        EXPECT_FALSE(hooks.install(silent, code, ShellHooks::Handshake{5, 50}));
        EXPECT_GE(GetTickCount() - start, DWORD(5 * 50 - 20));
        EXPECT_EQ(code, 103);
        int posts = 0;
        MSG message;
        while (PeekMessageW(&message, nullptr, WM_DESK_HOOK_INIT, WM_DESK_HOOK_INIT, PM_REMOVE))
            ++posts;
        EXPECT_EQ(posts, 5);
        hooks.uninstall();
        DestroyWindow(silent);
    });
}

TEST_F(ShellHandshake, OutOfRangeRequestsAreIgnoredAndLogged)
{
    ASSERT_TRUE(startShell(TaskBarStyle::XP, L"1", L"1"));
    shell_.onDesktop([&] {
        const HWND listView = SystemShellActions().desktopListView();
        ShellHooks hooks(shellTapPath());
        ASSERT_TRUE(installCleanly(hooks, listView));
        // No configuration: one workstation. Index 5 does not exist, and neither does a destroyed window.
        const HWND gone = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        DestroyWindow(gone);
        // Sent rather than posted, so that each is handled before the tear-down below.
        for (const auto& request : {std::make_pair(WM_DESK_SWITCH_WORKSTATION, LPARAM(5)),
                                    std::make_pair(WM_DESK_SET_CARRIED_WINDOW, reinterpret_cast<LPARAM>(gone)),
                                    std::make_pair(WM_DESK_QUERY_WORKSTATION_EMPTY, LPARAM(0)),
                                    std::make_pair(WM_DESK_QUIT, LPARAM(0))}) {
            DWORD_PTR result = 0;
            EXPECT_TRUE(SendMessageTimeoutW(listView, request.first, 0, request.second, SMTO_ABORTIFHUNG, 5000,
                                            &result));
        }
        hooks.uninstall();
    });
    shell_.stop();
    EXPECT_EQ(countInLogs(env_, "out of range"), 2u);
}

TEST_F(ShellHandshake, TheLibraryStaysInTheShellAndQuitGivesTheWindowsBack)
{
    ASSERT_TRUE(startShell(TaskBarStyle::XP, L"1", L"1"));
    shell_.onDesktop([&] {
        const HWND listView = SystemShellActions().desktopListView();
        ShellProbe probe(listView);
        const auto original = probe.procedures();
        ASSERT_TRUE(original);
        ShellHooks hooks(shellTapPath());
        ASSERT_TRUE(installCleanly(hooks, listView));
        const auto subclassed = probe.procedures();
        // Freeing the library inside the shell while its procedures are in the shell's windows neither unloads
        // it nor undoes anything there, under the loader lock, on whichever thread freed it last.
        const auto unloaded = probe.unloadShellTap();
        ASSERT_TRUE(unloaded);
        EXPECT_FALSE(*unloaded) << "the library must keep itself loaded";
        EXPECT_EQ(probe.procedures(), subclassed);
        ASSERT_TRUE(deliverQuitToListView(listView));
        EXPECT_EQ(probe.procedures(), original);
        hooks.uninstall();
    });
    EXPECT_EQ(shell_.stop(), DWORD(0));
}

TEST_F(ShellHandshake, QuitThenStartAgainInTheSameShell)
{
    ASSERT_TRUE(startShell(TaskBarStyle::Win7, L"3", L"3"));
    shell_.onDesktop([&] {
        RecordingWindow strip(SHRINK_WINDOW_CLASS);
        const HWND listView = SystemShellActions().desktopListView();
        ShellProbe probe(listView);
        const auto original = probe.procedures();
        ASSERT_TRUE(original);
        const HANDLE waitEvent = CreateEventW(nullptr, TRUE, FALSE, waitEventName().c_str());
        ASSERT_NE(waitEvent, nullptr);
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run == 0 ? "first deskhub" : "deskhub started again");
            ShellHooks hooks(shellTapPath());
            ASSERT_TRUE(installCleanly(hooks, listView));
            const auto subclassed = probe.procedures();
            ASSERT_TRUE(subclassed);
            EXPECT_NE((*subclassed)[1], (*original)[1]);
            EXPECT_NE((*subclassed)[3], (*original)[3]);
            // The stand-in's desktop has no items: the right-clicked one is no file and resets the event.
            ASSERT_TRUE(SetEvent(waitEvent));
            ASSERT_TRUE(probe.rightClickFirstItem());
            EXPECT_EQ(WaitForSingleObject(waitEvent, 0), DWORD(WAIT_TIMEOUT))
                << "a right-click on an item that is no file leaves the wait event reset";
            ASSERT_TRUE(deliverQuitToListView(listView));
            EXPECT_EQ(probe.procedures(), original);
            hooks.uninstall();
        }
        CloseHandle(waitEvent);
        qztest::pumpMessages();
        EXPECT_FALSE(strip.find(WM_DESK_QUIT));
    });
    EXPECT_EQ(shell_.stop(), DWORD(0));
}

// A slide-show theme keeps moving the view away from Progman: deskhub is warned once, on Windows 7 only.
TEST_F(ShellHandshake, AViewKeptAwayFromProgmanIsReportedOnceOnWindows7)
{
    onEachVersion([&](const ShellVersion& version) {
        RecordingWindow strip(SHRINK_WINDOW_CLASS);
        const HWND listView = SystemShellActions().desktopListView();
        const qztest::StandInShellWindows windows = shell_.findWindows();
        ShellHooks hooks(shellTapPath());
        ASSERT_TRUE(installCleanly(hooks, listView));
        const HWND away = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                          GetModuleHandleW(nullptr), nullptr);
        SetParent(windows.defView, away);
        for (int i = 0; i < 10; ++i) {
            SetWindowPos(windows.defView, nullptr, i, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            DWORD_PTR result = 0;
            SendMessageTimeoutW(windows.defView, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
        }
        qztest::pumpMessages();
        size_t warnings = 0;
        for (const RecordedMessage& m : strip.messages())
            warnings += m.message == WM_DESK_SLIDESHOW_WARNING ? 1 : 0;
        EXPECT_EQ(warnings, version.taskBar == TaskBarStyle::Win7 ? 1u : 0u);
        SetParent(windows.defView, windows.progman);
        ASSERT_TRUE(deliverQuitToListView(listView));
        hooks.uninstall();
        DestroyWindow(away);
    });
}

}  // namespace
