/*
 * Checks ChildProcess first as pure text, through its quoting functions, and then by running a
 * small helper program. The first argument gives the helper its mode, and modes that have
 * something to report write it to a file named by the second. runHelper waits for the exit before
 * a test reads that file through outputLines. Tests that need a live child start the helper in its
 * wait mode, which blocks until it is killed.
 */
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"

using namespace qztest;

namespace {

std::wstring helper() { return binPath(L"qzt_childhelper.exe"); }

// Lines the helper wrote (UTF-8, one per line) as wide strings.
std::vector<std::wstring> outputLines(const std::wstring& file) {
    // A missing file gives an empty list, which then fails the comparison in the test. Text after
    // the last newline is not returned, as the helper ends each line with one.
    std::vector<std::wstring> lines;
    const auto text = readFile(file);
    if (!text) return lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(widen(text->substr(start, end - start)));
    return lines;
}

// Runs the helper to completion and returns its exit code (or -1 on time-out).
long long runHelper(const std::vector<std::wstring>& args, const ChildOptions& options = {},
               const std::wstring& program = helper()) {
    ChildProcess child;
    // -2 marks a child that never started, apart from the -1 of a time-out. Both lie outside the
    // range of a DWORD exit code.
    if (!child.start(program, args, options)) return -2;
    const auto code = child.waitForExit(20000);
    return code ? (long long)(*code) : -1;
}

struct QuoteCase {
    const wchar_t* arg;
    const wchar_t* quoted;
};

}  // namespace

TEST(ChildProcessCommandLine, QuotesOnlyWhatNeedsIt) {
    const QuoteCase cases[] = {
        {L"plain", L"plain"},
        {L"", L"\"\""},
        {L"a b", L"\"a b\""},
        {L"tab\there", L"\"tab\there\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"C:\\dir\\", L"C:\\dir\\"},                 // no quotes, backslashes stay
        {L"C:\\my dir\\", L"\"C:\\my dir\\\\\""},     // doubled before the closing quote
        {L"a\\\"b", L"\"a\\\\\\\"b\""},               // backslash before a quote doubled, quote escaped
    };
    for (const auto& c : cases) EXPECT_EQ(ChildProcess::quoteArgument(c.arg), c.quoted) << narrow(c.arg);
    EXPECT_EQ(ChildProcess::buildCommandLine(L"C:\\a b\\p.exe", {L"x", L"y z"}), L"\"C:\\a b\\p.exe\" x \"y z\"");
}

TEST(ChildProcess, ArgumentsArriveUnchangedFromAFolderWithASpace) {
    TestEnvironment env;
    const std::wstring folder = env.makeFolderWithSpace();
    // Both the folder and the file name contain a space, so the program part of the command line
    // only parses when it is quoted.
    const std::wstring program = folder + L"\\child helper.exe";
    ASSERT_TRUE(CopyFileW(helper().c_str(), program.c_str(), FALSE));
    const std::wstring out = env.path(L"args.txt");
    const std::vector<std::wstring> args = {
        L"plain", L"with space", L"", L"quote\"inside", L"trailing\\", L"C:\\my dir\\", L"a\\\\\"b", L"中文 名字",
    };
    // The helper takes the mode and the output file off the front and writes the rest, so the file
    // should hold exactly args, including a blank line for the empty one.
    std::vector<std::wstring> full = {L"args", out};
    full.insert(full.end(), args.begin(), args.end());
    ASSERT_EQ(runHelper(full, {}, program), 0);
    EXPECT_EQ(outputLines(out), args);
}

TEST(ChildProcess, ReportsExitCodes) {
    // The last value is above the signed 32-bit range (0xC0000005), so it shows that codes come
    // back unsigned and are not mistaken for runHelper's negative results.
    for (long long code : {0LL, 1LL, 7LL, 255LL, 3221225477LL}) {
        EXPECT_EQ(runHelper({L"exit", std::to_wstring(code)}), code);
    }
}

TEST(ChildProcess, WaitGivesUpAtTheDeadlineAndKillEndsTheChild) {
    ChildProcess child;
    ASSERT_TRUE(child.start(helper(), {L"wait"}));
    EXPECT_NE(child.pid(), 0u);
    EXPECT_NE(child.handle(), nullptr);
    // The limits are loose on purpose: GetTickCount moves in coarse steps, so a 300 ms wait may
    // measure a little less, and a busy machine may take much longer.
    const DWORD before = GetTickCount();
    EXPECT_FALSE(child.waitForExit(300).has_value());
    const DWORD waited = GetTickCount() - before;
    EXPECT_GE(waited, 250u);
    EXPECT_LT(waited, 5000u);
    EXPECT_TRUE(child.running());
    EXPECT_FALSE(child.exitCode().has_value());

    // An unusual code proves that the exit came from this kill, since the default would be 1.
    EXPECT_TRUE(child.kill(42));
    EXPECT_FALSE(child.running());
    EXPECT_EQ(child.exitCode(), std::optional<DWORD>(42));
    // Asking again after the end still works, because the process handle stays open until the
    // object goes.
    EXPECT_EQ(child.waitForExit(0), std::optional<DWORD>(42));
}

TEST(ChildProcess, DestructorEndsARunningChild) {
    HANDLE watcher = nullptr;
    {
        ChildProcess child;
        ASSERT_TRUE(child.start(helper(), {L"wait"}));
        // Opened while the child lives: this separate handle keeps the process object waitable
        // after the destructor has closed its own.
        watcher = OpenProcess(SYNCHRONIZE, FALSE, child.pid());
        ASSERT_NE(watcher, nullptr);
    }
    // Signalled only if the destructor really ended the child, as the helper's wait mode never
    // returns by itself.
    EXPECT_EQ(WaitForSingleObject(watcher, 5000), WAIT_OBJECT_0);
    CloseHandle(watcher);
}

TEST(ChildProcess, MovedChildIsOwnedOnce) {
    ChildProcess first;
    ASSERT_TRUE(first.start(helper(), {L"wait"}));
    const DWORD pid = first.pid();
    ChildProcess second(std::move(first));
    // The moved-from object must be empty, or its destructor would kill the child that second now
    // owns.
    EXPECT_EQ(first.handle(), nullptr);
    EXPECT_FALSE(first.running());
    EXPECT_EQ(second.pid(), pid);
    EXPECT_TRUE(second.running());
    EXPECT_FALSE(second.start(helper(), {L"wait"}));  // one child per object
    EXPECT_TRUE(second.kill());
}

TEST(ChildProcess, FailedStartIsReportedAndHarmless) {
    TestEnvironment env;
    ChildProcess child;
    // No such file was created in the test folder, so CreateProcessW fails and the object stays as
    // empty as a new one.
    EXPECT_FALSE(child.start(env.path(L"missing.exe")));
    EXPECT_NE(child.startError(), 0u);
    EXPECT_EQ(child.pid(), 0u);
    EXPECT_FALSE(child.running());
    EXPECT_FALSE(child.waitForExit(10).has_value());
    // With no child held there is nothing left to end, which counts as success.
    EXPECT_TRUE(child.kill());
}

TEST(ChildProcess, EnvironmentIsInheritedAndExtendedPerChild) {
    TestEnvironment env;
    ScopedEnvVar inherited(L"QZT_INHERITED", std::wstring(L"from parent"));
    ScopedEnvVar replaced(L"QZT_REPLACED", std::wstring(L"old"));
    ScopedEnvVar absent(L"QZT_ABSENT", std::nullopt);
    const std::wstring out = env.path(L"env.txt");
    ChildOptions options;
    // The lower-case name must replace the inherited QZT_REPLACED, so the helper should read "new"
    // under the upper-case name.
    options.extraEnv = {{L"QZT_EXTRA", L"extra value"}, {L"qzt_replaced", L"new"}};
    ASSERT_EQ(runHelper({L"env", out, L"QZT_INHERITED", L"QZT_REPLACED", L"QZT_EXTRA", L"QZT_ABSENT",
                         L"QZSHARE_ROOT", L"QZSHARE_INSTANCE"},
                        options),
              0);
    const std::vector<std::wstring> expected = {L"from parent", L"new",     L"extra value",
                                                L"<unset>",     env.root(), env.instance()};
    EXPECT_EQ(outputLines(out), expected);
    // The extra variables go into the child's block only; this process's own environment is not
    // touched.
    EXPECT_EQ(getEnv(L"QZT_EXTRA"), std::nullopt);  // only the child got it
}

TEST(ChildProcess, WorkingFolderIsTheProgramsUnlessGiven) {
    TestEnvironment env;
    const std::wstring given = env.makeFolderWithSpace(L"cwd");
    // No folder is given here, so start() derives it from the helper's path, which is expected to
    // be binDir().
    ASSERT_EQ(runHelper({L"cwd", env.path(L"default.txt")}), 0);
    ChildOptions options;
    options.workingDir = given;
    ASSERT_EQ(runHelper({L"cwd", env.path(L"given.txt")}, options), 0);
    EXPECT_EQ(outputLines(env.path(L"default.txt")), std::vector<std::wstring>{binDir()});
    EXPECT_EQ(outputLines(env.path(L"given.txt")), std::vector<std::wstring>{given});
}
