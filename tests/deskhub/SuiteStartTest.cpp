// The suite started as a user starts it (scripts/start.sh): the stand-in shell on the default desktop, then the
// desktop program from the build's bin folder with the skin the build rendered beside it, message boxes recorded.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include <tlhelp32.h>

#include "DeskhubTestSupport.h"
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

}  // namespace
