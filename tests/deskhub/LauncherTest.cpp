// Starting the suite's programs from a folder whose path has a space, the clean-up program's due time and the
// timers' work.
#include <gtest/gtest.h>

#include "DeskhubTestSupport.h"
#include "share/GlobalPath.h"
#include "deskhub/ProgramLauncher.h"
#include "deskhub/TLXApp.h"
#include "share/qzLibrary.h"
#include "share/qzStatistic.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

namespace {

// The suite's programs are replaced by recorders in a folder whose name has a space. Each one
// started adds a line to the record, its file name, a bar and its arguments, which the tests
// compare with what they expect. Tests that start programs must first set QZTEST_STANDIN_RECORD,
// which tells the recorders where to write.
class Launching : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = env.makeFolderWithSpace(L"desk hub");
        record = env.path(L"record.txt");
        ASSERT_TRUE(dhtest::placeRecorders(folder, {L"Manager.exe", L"sweeper.exe", L"upgrader.exe"}));
        GlobalPath::setShareModulePathForTest(folder);
    }
    void TearDown() override
    {
        // The application object and the module path both outlive the fixture, so what this test
        // left in them must not reach the next one.
        TLXApp::Instance().Cleanup();
        GlobalPath::setShareModulePathForTest(L"");
    }
    // The programs run as processes of their own, so their lines arrive late. The wait ends at the
    // expected number or more, and the full comparison then also fails on an extra start. The
    // record grows through a test, so expected lists every start so far.
    bool recorded(const std::vector<std::string>& expected)
    {
        return qztest::waitFor([&] { return dhtest::readLines(record).size() >= expected.size(); }, 10000) &&
               dhtest::readLines(record) == expected;
    }

    qztest::TestEnvironment env;
    std::wstring folder;
    std::wstring record;
};

TEST_F(Launching, EachProgramByItsFullPathWithoutStrayArguments)
{
    qztest::ScopedEnvVar recordTo(L"QZTEST_STANDIN_RECORD", record);
    // An unquoted command line would split the folder's name into arguments.
    ASSERT_TRUE(launchManager());
    // Waiting after each start fixes the order of the lines; two recorders running at once could
    // write in either order. Nothing after the bar means no arguments.
    ASSERT_TRUE(recorded({"Manager.exe|"}));
    ASSERT_TRUE(launchSweeper());
    ASSERT_TRUE(recorded({"Manager.exe|", "sweeper.exe|"}));
    TLXApp::onHourlyTimer(nullptr, WM_TIMER, 0, 0);
    EXPECT_TRUE(recorded({"Manager.exe|", "sweeper.exe|", "upgrader.exe|"}));
}

TEST_F(Launching, AMissingProgramIsReportedAsAFailure)
{
    GlobalPath::setShareModulePathForTest(env.makeFolder(L"empty"));
    EXPECT_FALSE(launchUpgrader());
}

TEST(CleanupDue, MoreThanAWeekMinusOneSecond)
{
    // A week is 7 * 86400 = 604800 seconds, so 604799 is the last value not due. The difference
    // keeps its sign: a time one week before last is not due either.
    const __time64_t last = 1700000000;
    struct
    {
        __time64_t now;
        bool due;
    } cases[] = {{last + 604799, false}, {last + 604800, true}, {last + 10 * 604800, true}, {last, false},
                 {last - 1, false}, {last - 604800, false}};
    for (const auto& c : cases)
        EXPECT_EQ(isCleanupDue(c.now, last), c.due) << static_cast<long long>(c.now - last);
}

TEST_F(Launching, CleanupStartsTheSweeperOnlyWhenDueAndRecordsTheTime)
{
    qztest::ScopedEnvVar recordTo(L"QZTEST_STANDIN_RECORD", record);
    TLXApp& app = TLXApp::Instance();
    app.CreateLibrary(true);
    ASSERT_NE(app.library(), nullptr);
    // The times below are offsets from the stored time, so the result does not depend on the real
    // clock.
    const __time64_t last = app.library()->getLastCleanupTime();

    EXPECT_FALSE(app.startCleanupIfDue(last + 604799));
    // A refused clean-up must leave the stored time alone, or the week would start again at each
    // attempt.
    EXPECT_EQ(app.library()->getLastCleanupTime(), last);
    EXPECT_FALSE(app.startCleanupIfDue(last - 5));

    const __time64_t before = _time64(nullptr);
    EXPECT_TRUE(app.startCleanupIfDue(last + 604800));
    EXPECT_TRUE(recorded({"sweeper.exe|"}));
    const __time64_t recordedTime = app.library()->getLastCleanupTime();
    EXPECT_GE(recordedTime, before);
    // The clean-up just recorded lies in the future of a clock set back: not due.
    EXPECT_FALSE(app.startCleanupIfDue(recordedTime - 3600));
    // Of the four calls only the one at a full week started the sweeper.
    EXPECT_EQ(dhtest::readLines(record).size(), 1u);
}

// The result never falls below 300000 ms. No elapsed time gives 300000, and so does the last case,
// where the tick counter has wrapped: 5 - 0xFFFFFF00 is 261 ms in unsigned arithmetic.
TEST(UsageTime, TheSessionsWholeTime)
{
    struct
    {
        DWORD now;
        DWORD start;
        unsigned long milliseconds;
    } cases[] = {{1300000, 1000000, 300000}, {1000000 + 3600000, 1000000, 3600000}, {1000000, 1000000, 300000},
                 {5, 0xFFFFFF00u, 300000}};
    for (const auto& c : cases)
        EXPECT_EQ(TLXApp::usageMilliseconds(c.now, c.start), c.milliseconds) << c.now << " " << c.start;
}

TEST(UsageTime, EachTickStoresTheSessionNotTheSumOfTicks)
{
    qztest::TestEnvironment env;
    TLXApp& app = TLXApp::Instance();
    app.CreateLibrary(false);
    ASSERT_NE(app.statistic(), nullptr);
    const DWORD start = 1000000;
    // The ticks report 300 and then 600 seconds since the same start. Replacing gives 600, adding
    // would give 900, so the text must hold the first and not the second.
    app.statistic()->addLastUpTime(TLXApp::usageMilliseconds(start + 300000, start));
    app.statistic()->addLastUpTime(TLXApp::usageMilliseconds(start + 600000, start));
    const std::string stored = app.statistic()->getOldUsingTimeStr(false);
    EXPECT_NE(stored.find(":600"), std::string::npos) << stored;
    EXPECT_EQ(stored.find(":900"), std::string::npos) << stored;
    app.Cleanup();
}

}  // namespace
