// The suite started as a user starts it (scripts/start.sh): the stand-in shell on the default desktop, then the
// desktop program from the build's bin folder with the skin the build rendered beside it, message boxes recorded.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include <tlhelp32.h>

#include "DeskhubTestSupport.h"
#include "share/CCfgFile.h"
#include "share/CShareInfo.h"
#include "share/qzLibrary.h"
#include "tests/tilehost/HostTestDesk.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/StandInShell.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

namespace {

// The windows a running desktop program shows or keeps; the button bar ("TLX Button Bar") joins this list once it
// is built. A second program, the updater and a link find the first one by its strip.
const wchar_t* const WindowsOfARunningDesktopProgram[] = {L"TLX Operation Tip", L"TLX Shrink Window",
                                                          L"TLX Switching-Wnd Manager"};

bool hasWindowOfProcess(const wchar_t* windowClass, DWORD processId)
{
    for (HWND window = FindWindowExW(nullptr, nullptr, windowClass, nullptr); window;
         window = FindWindowExW(nullptr, window, windowClass, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId)
            return true;
    }
    return false;
}

class SuiteStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::wstring desktopItems = env.makeFolder(L"Desktop");
        env.writeFile(L"Desktop\\notes.txt", "notes");
        env.writeFile(L"Desktop\\report.doc", "report");
        qztest::StandInShellOptions options;
        options.itemsFolder = desktopItems;
        options.taskBar = qztest::TaskBarStyle::Win7;
        ASSERT_TRUE(shell.start(options));
    }
    void TearDown() override
    {
        first.kill();
        second.kill();
        shell.stop();
    }
    bool startDeskhub(qztest::ChildProcess& process, const std::wstring& record)
    {
        qztest::ChildOptions options;
        options.extraEnv = {{L"QZSHARE_UI", L"record:" + record}};
        return process.start(qztest::binPath(L"deskhub.exe"), {}, options);
    }

    qztest::TestEnvironment env;
    qztest::StandInShell shell;
    qztest::ChildProcess first;
    qztest::ChildProcess second;
};

TEST_F(SuiteStart, TheDesktopProgramRunsWithItsWindowsAndNoBox)
{
    const std::wstring boxes = env.path(L"boxes.txt");
    ASSERT_TRUE(startDeskhub(first, boxes));
    for (const wchar_t* windowClass : WindowsOfARunningDesktopProgram)
        EXPECT_TRUE(qztest::waitFor([&] { return hasWindowOfProcess(windowClass, first.pid()); }, 60000))
            << "no window of class " << qztest::narrow(windowClass);

    // Whatever goes wrong at or after start-up shows a box or ends the program: neither happens for 30 s.
    qztest::waitFor([&] { return !first.running() || !dhtest::readLines(boxes).empty(); }, 30000);
    EXPECT_TRUE(first.running()) << "ended with " << first.exitCode().value_or(0);
    EXPECT_EQ(dhtest::readLines(boxes), std::vector<std::string>{});
    for (const wchar_t* windowClass : WindowsOfARunningDesktopProgram)
        EXPECT_TRUE(hasWindowOfProcess(windowClass, first.pid())) << qztest::narrow(windowClass);
    EXPECT_TRUE(IsWindowVisible(FindWindowW(L"TLX Operation Tip", L""))) << "the first tip shows at start";
    EXPECT_TRUE(IsWindowVisible(FindWindowW(L"TLX Shrink Window", L""))) << "the strip is the window the user sees";
}

TEST_F(SuiteStart, ASecondDesktopProgramEndsByItselfAndTheFirstRunsOn)
{
    const std::wstring firstBoxes = env.path(L"first boxes.txt");
    const std::wstring secondBoxes = env.path(L"second boxes.txt");
    ASSERT_TRUE(startDeskhub(first, firstBoxes));
    for (const wchar_t* windowClass : WindowsOfARunningDesktopProgram)
        ASSERT_TRUE(qztest::waitFor([&] { return hasWindowOfProcess(windowClass, first.pid()); }, 60000))
            << qztest::narrow(windowClass);

    ASSERT_TRUE(startDeskhub(second, secondBoxes));
    const auto exitCode = second.waitForExit(20000);
    EXPECT_TRUE(exitCode.has_value()) << "the second program still runs after 20 s";
    // The second program finds the first by its strip and ends with box 104.
    EXPECT_EQ(dhtest::recordedBoxes(secondBoxes), std::vector<std::string>{"ErrMsg 104 105"});
    EXPECT_TRUE(first.running()) << "the first program runs on";
    EXPECT_EQ(dhtest::readLines(firstBoxes), std::vector<std::string>{});
    for (const wchar_t* windowClass : WindowsOfARunningDesktopProgram)
        EXPECT_TRUE(hasWindowOfProcess(windowClass, first.pid())) << qztest::narrow(windowClass);
}

// The processes the desktop program started that still run (its widget hosts).
std::vector<DWORD> childrenOf(DWORD parent)
{
    std::vector<DWORD> children;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parent && _wcsicmp(entry.szExeFile, L"tilehost.exe") == 0)
            children.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return children;
}

TEST_F(SuiteStart, QuittingFromTheStripEndsTheProgramItsHostsAndTheShellSide)
{
    {
        // One shown widget on workstation 0, so that the program has a host to end.
        qzLibrary preparing;
        ASSERT_TRUE(preparing.initialize(ELR_DESKTOP));
        ASSERT_EQ(prepareInstances(preparing, 1).size(), 1u);
    }
    const std::wstring boxes = env.path(L"boxes.txt");
    ASSERT_TRUE(startDeskhub(first, boxes));
    ASSERT_TRUE(qztest::waitFor([&] { return hasWindowOfProcess(L"TLX Shrink Window", first.pid()); }, 60000));
    ASSERT_TRUE(qztest::waitFor([&] { return childrenOf(first.pid()).size() == 1; }, 60000)) << "its host";
    std::vector<HANDLE> hosts;
    for (DWORD pid : childrenOf(first.pid()))
        hosts.push_back(OpenProcess(SYNCHRONIZE, FALSE, pid));

    PostMessageW(FindWindowW(L"TLX Shrink Window", L""), 3037, 0, 0);
    EXPECT_EQ(first.waitForExit(60000), std::optional<DWORD>(0));
    EXPECT_EQ(dhtest::readLines(boxes), std::vector<std::string>{}) << "a normal exit shows nothing";
    for (HANDLE host : hosts) {
        EXPECT_EQ(WaitForSingleObject(host, 30000), WAIT_OBJECT_0) << "the widget host ends with the program";
        CloseHandle(host);
    }
    EXPECT_TRUE(shell.process().running()) << "the shell side undoes its changes and the shell runs on";
    EXPECT_NE(shell.findWindows().listView, nullptr);
}

// A window of the user's, on the screen when the desktop program starts; moved only through this thread's queue,
// so the waits below pump it. The shell side slides only the first 64 windows it counts, in z-order, and other
// test programs show windows on this desktop too: topmost, it stays among the first.
class UserWindow
{
public:
    UserWindow()
        : window_(CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"user's window", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  startLeft(), 150, 300, 200, nullptr, nullptr, nullptr, nullptr))
    {
    }
    ~UserWindow() { DestroyWindow(window_); }
    static constexpr LONG startLeft() { return 200; }
    LONG left() const
    {
        RECT rect{};
        GetWindowRect(window_, &rect);
        return rect.left;
    }

private:
    HWND window_;
};

BOOL CALLBACK countSlidableWindow(HWND window, LPARAM count)
{
    if (!IsIconic(window) && CShareInfo::IsTopLevelWindow(window))
        ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// The top-level windows of this desktop that the shell side's slider counts.
int windowsTheSliderCounts()
{
    int count = 0;
    EnumWindows(countSlidableWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Every DSKICON key with its workstation.
std::vector<std::pair<std::wstring, int>> storedItemWorkstations()
{
    std::vector<std::pair<std::wstring, int>> stored;
    for (const std::wstring& key : CCfgFile::GetKeyNames(L"DSKICON"))
        stored.emplace_back(key, CCfgFile::GetIntValue(L"DSKICON", key.c_str()));
    return stored;
}

class SuiteRestart : public SuiteStart
{
protected:
    void SetUp() override
    {
        SuiteStart::SetUp();
        // One shown widget on workstation 0 and a second workstation to switch to.
        qzLibrary preparing;
        ASSERT_TRUE(preparing.initialize(ELR_DESKTOP));
        ASSERT_EQ(prepareInstances(preparing, 1).size(), 1u);
        CCfgFile::WriteValue(L"WORKSTATION", L"WorkstationCount", 2);
    }
    // The program's strip, its widget host and a working shell side (it answers a switch).
    bool runsWithItsWidget(qztest::ChildProcess& program)
    {
        return qztest::waitForPumping([&] { return hasWindowOfProcess(L"TLX Shrink Window", program.pid()); }, 60000)
            && qztest::waitForPumping([&] { return childrenOf(program.pid()).size() == 1; }, 60000);
    }
    LRESULT askStrip(UINT message, WPARAM wParam, LPARAM lParam)
    {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(FindWindowW(L"TLX Shrink Window", L""), message, wParam, lParam, SMTO_NORMAL, 10000,
                            &answer);
        return static_cast<LRESULT>(answer);
    }
    // The strip takes a switch once its shell side answers, which may be a little after the strip shows: asked
    // again until it is taken, then carried out by the shell side.
    ::testing::AssertionResult switchToTheSecond(const UserWindow& userWindow)
    {
        const bool taken = qztest::waitForPumping([&] {
            PostMessageW(FindWindowW(L"TLX Shrink Window", L""), 3035, 0, 1);
            return qztest::waitForPumping([&] { return askStrip(3041, 1, 0) == 1; }, 1000);
        }, 60000);
        if (!taken)
            return ::testing::AssertionFailure() << "the strip took no switch";
        // Slid in steps, it ends a whole screen width to the left.
        const LONG arrived = userWindow.startLeft() - GetSystemMetrics(SM_CXSCREEN) + 1;
        if (qztest::waitForPumping([&] { return userWindow.left() <= arrived; }, 30000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the switch was taken, the user's window is at " << userWindow.left()
                                             << " with " << windowsTheSliderCounts() << " windows it may slide";
    }
    // Whether every item of the stand-in's desktop lies on the screen.
    bool itemsOnTheScreen()
    {
        const HWND listView = shell.findWindows().listView;
        RECT area{};
        std::vector<POINT> positions;
        if (!GetClientRect(listView, &area) || !qztest::remoteListViewItemPositions(listView, positions))
            return false;
        for (const POINT& position : positions)
            if (position.x < 0 || position.x >= area.right)
                return false;
        return !positions.empty();
    }
};

TEST_F(SuiteRestart, AKilledDesktopProgramIsUndoneByTheShellSideAndTheNextStartComesUpAsStored)
{
    UserWindow userWindow;
    const std::wstring firstBoxes = env.path(L"first boxes.txt");
    ASSERT_TRUE(startDeskhub(first, firstBoxes));
    ASSERT_TRUE(runsWithItsWidget(first));
    ASSERT_TRUE(qztest::waitForPumping([&] { return itemsOnTheScreen(); }, 30000)) << "the shell side placed them";

    // To the second workstation: the user's window and the items of the first lie a screen width to the left.
    ASSERT_TRUE(switchToTheSecond(userWindow));
    ASSERT_TRUE(qztest::waitForPumping([&] { return !itemsOnTheScreen(); }, 30000));
    const auto stored = storedItemWorkstations();

    ASSERT_TRUE(first.kill());
    // The shell side notices by itself: everything is back where the user can reach it.
    EXPECT_TRUE(qztest::waitForPumping([&] { return userWindow.left() == UserWindow::startLeft(); }, 20000))
        << userWindow.left();
    EXPECT_TRUE(qztest::waitForPumping([&] { return itemsOnTheScreen(); }, 20000));
    EXPECT_TRUE(shell.process().running());

    // Started again as from its shortcut: it comes up as the first did, on the workstations as stored.
    const std::wstring secondBoxes = env.path(L"second boxes.txt");
    ASSERT_TRUE(startDeskhub(second, secondBoxes));
    EXPECT_TRUE(runsWithItsWidget(second)) << "strip and widget";
    EXPECT_TRUE(qztest::waitForPumping([&] { return askStrip(3041, 0, 0) == 2; }, 30000)) << "both workstations";
    EXPECT_EQ(askStrip(3041, 1, 0), 0) << "it starts on the first";
    EXPECT_TRUE(qztest::waitForPumping([&] { return itemsOnTheScreen(); }, 30000));
    qztest::waitForPumping([&] { return !second.running() || !dhtest::readLines(secondBoxes).empty(); }, 10000);
    EXPECT_TRUE(second.running());
    EXPECT_EQ(dhtest::readLines(secondBoxes), std::vector<std::string>{});
    EXPECT_EQ(storedItemWorkstations(), stored) << "no item lost its workstation";
    // The shell side answers the new program: a switch is carried out.
    EXPECT_TRUE(switchToTheSecond(userWindow));
}

TEST_F(SuiteStart, TwoStartsAtOnceLeaveOneProgramAndTheOtherEndsByItself)
{
    const std::wstring firstBoxes = env.path(L"first boxes.txt");
    const std::wstring secondBoxes = env.path(L"second boxes.txt");
    ASSERT_TRUE(startDeskhub(first, firstBoxes));
    ASSERT_TRUE(startDeskhub(second, secondBoxes));
    qztest::ChildProcess* ended = nullptr;
    ASSERT_TRUE(qztest::waitFor([&] {
        ended = !first.running() ? &first : !second.running() ? &second : nullptr;
        return ended != nullptr;
    }, 60000)) << "both still run";
    qztest::ChildProcess& running = ended == &first ? second : first;
    EXPECT_TRUE(qztest::waitFor([&] { return hasWindowOfProcess(L"TLX Shrink Window", running.pid()); }, 60000));
    EXPECT_TRUE(running.running());
    EXPECT_EQ(dhtest::recordedBoxes(ended == &first ? firstBoxes : secondBoxes),
              std::vector<std::string>{"ErrMsg 104 105"});
    EXPECT_EQ(dhtest::readLines(ended == &first ? secondBoxes : firstBoxes), std::vector<std::string>{});
}

}  // namespace
