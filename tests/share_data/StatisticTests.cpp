// Usage time per day, as the desktop program adds it and the updater reports and clears it.
#include "share/qzStatistic.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

TEST(Statistic, SessionTimeGoesToItsDaysAndClosedDaysAreReported)
{
    qztest::TestEnvironment env;
    qzStatistic statistic;
    statistic.setDayForTest("20260101");
    ASSERT_TRUE(statistic.init());
    EXPECT_EQ(statistic.getOldUsingTimeStr(true), "");

    statistic.addLastUpTime(300000);
    statistic.addLastUpTime(600000);  // the whole session so far, not an increment
    statistic.addLastUpTime(600000);
    EXPECT_EQ(statistic.getOldUsingTimeStr(false), "20260101:600;");
    EXPECT_EQ(statistic.getOldUsingTimeStr(true), "");

    statistic.setDayForTest("20260102");
    statistic.changeTheKeyIfNeeded();
    statistic.addLastUpTime(900000);
    EXPECT_EQ(statistic.getOldUsingTimeStr(true), "20260101:600;");
    EXPECT_EQ(statistic.getOldUsingTimeStr(false), "20260101:600;20260102:300;");

    // The updater, in its own process, reports and clears the closed days.
    qzStatistic updater;
    updater.setDayForTest("20260102");
    ASSERT_TRUE(updater.init());
    EXPECT_EQ(updater.getOldUsingTimeStr(true), "20260101:600;");
    updater.clearOldUsingTimeLog();
    EXPECT_EQ(statistic.getOldUsingTimeStr(false), "20260102:300;");
}

TEST(Statistic, NothingHappensBeforeInit)
{
    qztest::TestEnvironment env;
    qzStatistic statistic;
    statistic.addLastUpTime(1000);
    statistic.changeTheKeyIfNeeded();
    statistic.clearOldUsingTimeLog();
    EXPECT_EQ(statistic.getOldUsingTimeStr(false), "");
    EXPECT_FALSE(qztest::fileExists(env.path(L"qzLibrary.db")));
}
