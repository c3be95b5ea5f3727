// The suite started as a user starts it (scripts/start.sh): the stand-in shell on the default desktop, then the
// desktop program from the build's bin folder with the skin the build rendered beside it, message boxes recorded.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "DeskhubTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/StandInShell.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

namespace {

// The windows a running desktop program shows or keeps. The workstation strip ("TLX Shrink Window"), the button
// bar ("TLX Button Bar") and the switching-window manager join this list as they are built; a second program
// finds the first one by its strip.
const wchar_t* const WindowsOfARunningDesktopProgram[] = {L"TLX Operation Tip"};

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
}

TEST_F(SuiteStart, ASecondDesktopProgramEndsByItselfAndTheFirstRunsOn)
{
    const std::wstring firstBoxes = env.path(L"first boxes.txt");
    const std::wstring secondBoxes = env.path(L"second boxes.txt");
    ASSERT_TRUE(startDeskhub(first, firstBoxes));
    ASSERT_TRUE(qztest::waitFor([&] { return hasWindowOfProcess(L"TLX Operation Tip", first.pid()); }, 60000));

    ASSERT_TRUE(startDeskhub(second, secondBoxes));
    const auto exitCode = second.waitForExit(20000);
    EXPECT_TRUE(exitCode.has_value()) << "the second program still runs after 20 s";
    // The second program finds the first by its strip and ends with box 104. Without a strip it gets as far as
    // the shell hooks, which the first holds, and ends with box 103: once the strip is built, only 104 holds.
    if (hasWindowOfProcess(L"TLX Shrink Window", first.pid()))
        EXPECT_EQ(dhtest::recordedBoxes(secondBoxes), std::vector<std::string>{"ErrMsg 104 105"});
    else
        EXPECT_EQ(dhtest::recordedBoxes(secondBoxes).size(), 1u);
    EXPECT_TRUE(first.running()) << "the first program runs on";
    EXPECT_EQ(dhtest::readLines(firstBoxes), std::vector<std::string>{});
    for (const wchar_t* windowClass : WindowsOfARunningDesktopProgram)
        EXPECT_TRUE(hasWindowOfProcess(windowClass, first.pid())) << qztest::narrow(windowClass);
}

}  // namespace
