/*
 * Checks how the updater picks the installed version from three sources and how it shortens a
 * version for display. Both tests call UpdateCheck directly and compare its answer as text.
 */
#include "upgrader/UpdateCheck.h"

#include <gtest/gtest.h>

namespace {

qzCVersion v(const char* text)
{
    return qzCVersion::convertVersionFromStr(text);
}

TEST(VersionEstimateTest, TakesTheLargestOfBuiltInRegistryAndNewestPack)
{
    // The rows that expect 0.9.5.1735 are those where the built-in version wins, so they must
    // change along with it.
    const struct {
        const char* registry;
        const char* newestPack;
        const char* estimate;
    } cases[] = {
        {"", "", "0.9.5.1735"},
        {"0.9.5.1700", "", "0.9.5.1735"},
        {"0.9.7.1", "", "0.9.7.1"},
        {"", "0.9.6.1800", "0.9.6.1800"},
        {"0.9.7.1", "0.9.6.1800", "0.9.7.1"},
        {"0.9.5.1000", "0.9.5.1700", "0.9.5.1735"},
        {"1.0.0.0", "1.0.0.1", "1.0.0.1"},
    };
    for (const auto& c : cases) {
        const qzCVersion estimate =
            UpdateCheck::estimateInstalledVersion(UpdateCheck::builtInVersion(), v(c.registry), v(c.newestPack));
        EXPECT_EQ(c.estimate, estimate.getStr()) << c.registry << " / " << c.newestPack;
    }
}

// The fourth part is dropped: 0.9.6.1800 shows as 0.9.6.
TEST(VersionEstimateTest, ShowsTheFirstThreeParts)
{
    EXPECT_EQ(L"0.9.5", UpdateCheck::displayVersion(UpdateCheck::builtInVersion()));
    EXPECT_EQ(L"0.9.6", UpdateCheck::displayVersion(v("0.9.6.1800")));
    EXPECT_EQ(L"10.20.30", UpdateCheck::displayVersion(v("10.20.30.40")));
}

}  // namespace
