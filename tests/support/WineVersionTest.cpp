#include "tests/support/WineVersion.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/StandInShell.h"
#include "tests/support/TestEnvironment.h"

using namespace qztest;

namespace {

// Failures come back as words that match no version, so the caller's comparison fails and shows
// the reason.
std::string reportedVersion(const std::wstring& program, const TestEnvironment& env) {
    const std::wstring out = env.path(L"version.txt");
    ChildProcess child;
    if (!child.start(program, {L"version", out}) || child.waitForExit(15000) != std::optional<DWORD>(0))
        return "did not run";
    return readFile(out).value_or("no output");
}

}  // namespace

TEST(ScopedWineVersion, AppliesToThatProgramNameOnlyAndEndsWithTheScope) {
    TestEnvironment env;
    const std::wstring fileName = L"helper-" + env.instance() + L".exe";
    const std::wstring copy = env.path(fileName);
    ASSERT_TRUE(CopyFileW(binPath(L"qzt_childhelper.exe").c_str(), copy.c_str(), FALSE));
    const std::string prefixVersion = reportedVersion(copy, env);
    // The override has to differ from what the prefix reports, or it would prove nothing: 5.1
    // leads to win7 and 6.1, anything else to winxp and 5.1.
    const std::string other = prefixVersion == "5.1\n" ? "win7" : "winxp";
    const std::string expected = other == "win7" ? "6.1\n" : "5.1\n";
    {
        ScopedWineVersion version(fileName, widen(other));
        ASSERT_TRUE(version.applied());
        EXPECT_EQ(reportedVersion(copy, env), expected);
        EXPECT_EQ(reportedVersion(binPath(L"qzt_childhelper.exe"), env), prefixVersion) << "other names keep theirs";
    }
    EXPECT_EQ(reportedVersion(copy, env), prefixVersion);
}

TEST(StandInShellWineVersion, RunsAsARenamedCopyThatIsRemovedAfterwards) {
    StandInShellOptions options;
    options.wineVersion = L"winxp";
    StandInShell shell;
    ASSERT_TRUE(shell.start(options));
    wchar_t image[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, shell.process().pid());
    ASSERT_NE(process, nullptr);
    typedef BOOL(WINAPI * QueryName)(HANDLE, DWORD, LPWSTR, PDWORD);
    const auto query = reinterpret_cast<QueryName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "QueryFullProcessImageNameW")));
    ASSERT_NE(query, nullptr);
    ASSERT_TRUE(query(process, 0, image, &size));
    CloseHandle(process);
    // The path is taken while the process still runs, because it is needed after the stop to see
    // that the file is gone.
    const std::wstring program = image;
    EXPECT_EQ(program.find(L"standinshell.exe"), std::wstring::npos) << narrow(program);
    EXPECT_TRUE(shell.findWindows().listView != nullptr);
    EXPECT_EQ(shell.stop(), std::optional<DWORD>(0));
    EXPECT_FALSE(fileExists(program));
}
