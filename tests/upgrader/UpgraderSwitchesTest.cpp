// The updater's test switches take effect only beside a test's own data root.
#include "upgrader/UpgraderSwitches.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using qztest::ScopedEnvVar;

struct SwitchValues
{
    long long uptime;
    int usage;
    long long bound;
};

// Each call asks the getters again, so one test can compare readings taken under different
// environments.
SwitchValues readSwitches()
{
    return {UpgraderSwitches::uptimeAtStartMs(), UpgraderSwitches::fixedProcessorUsage(),
            UpgraderSwitches::checkBoundMs()};
}

TEST(UpgraderSwitchesTest, AreReadOnlyWhenTheTestsDataRootIsSet)
{
    // These three stay set for the whole test, so a -1 in the loop below can come only from the
    // data root.
    ScopedEnvVar uptime(L"QZUPGRADER_UPTIME_MS", std::wstring(L"3600000"));
    ScopedEnvVar usage(L"QZUPGRADER_CPU_USAGE", std::wstring(L"42"));
    ScopedEnvVar bound(L"QZUPGRADER_CHECK_BOUND_MS", std::wstring(L"4000"));
    {
        // The inner block ends this root's scope before the loop sets its own.
        ScopedEnvVar root(L"QZSHARE_ROOT", std::wstring(L"C:\\qzt-switches"));
        const SwitchValues set = readSwitches();
        EXPECT_EQ(set.uptime, 3600000);
        EXPECT_EQ(set.usage, 42);
        EXPECT_EQ(set.bound, 4000);
    }
    // Covers a variable that is absent and one that is present but empty; both must count as no
    // root.
    for (const std::optional<std::wstring>& root : {std::optional<std::wstring>(), std::optional<std::wstring>(L"")}) {
        SCOPED_TRACE(root ? "empty data root" : "no data root");
        ScopedEnvVar noRoot(L"QZSHARE_ROOT", root);
        const SwitchValues ignored = readSwitches();
        EXPECT_EQ(ignored.uptime, -1) << "a user's environment must not change the updater";
        EXPECT_EQ(ignored.usage, -1);
        EXPECT_EQ(ignored.bound, -1);
    }
}

}  // namespace
