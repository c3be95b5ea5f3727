#include "share/CProcessorUsage.h"
#include "share/qzCVersion.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionNumbers, ParsesLeadingDecimalParts)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"0.9.6.1800.exe", "0.9.6.1800"}, {"0.9.5.1735", "0.9.5.1735"}, {"1735-BETA", "1735.0.0.0"},
        {"1.2", "1.2.0.0"},               {"1.2.", "1.2.0.0"},          {"1.2.3.4.5", "1.2.3.4"},
        {"v1.2", ""},                     {"", ""},                     {nullptr, ""},
        {"99999999999.1", ""},            {"4294967295", "4294967295.0.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        qzCVersion version = qzCVersion::convertVersionFromStr(c.text);
        EXPECT_EQ(version.getStr(), c.expected);
        EXPECT_EQ(version.isEmpty(), std::string(c.expected).empty());
    }
    EXPECT_EQ(qzCVersion(L"0.9.6.1800.exe").getStr(), "0.9.6.1800");
}

TEST(VersionNumbers, OrdersPartByPartWithEmptyLowest)
{
    qzCVersion empty;
    qzCVersion a(0, 9, 5, 1735), b(0, 9, 5, 1740), c(0, 10, 0, 0), a2(0, 9, 5, 1735);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b < c);
    EXPECT_FALSE(c < a);
    EXPECT_TRUE(a == a2);
    EXPECT_FALSE(a < a2);
    EXPECT_TRUE(empty < a);
    EXPECT_FALSE(a < empty);
    EXPECT_FALSE(empty < qzCVersion());
    EXPECT_TRUE(empty == qzCVersion());
    EXPECT_FALSE(empty == qzCVersion(0, 0, 0, 0)) << "0.0.0.0 is a version, not none";
    qzCVersion build = qzCVersion(0, 9, 5, 0);
    build.setSvnVN(1800);
    EXPECT_EQ(build.getStr(), "0.9.5.1800");
}

TEST(ProcessorUsage, StaysWithinPercentRange)
{
    CProcessorUsage usage;
    volatile unsigned long spin = 0;
    for (int i = 0; i < 3; ++i) {
        DWORD until = GetTickCount() + 50;
        while (GetTickCount() < until)
            spin = spin + 1;
        int value = usage.GetUsage();
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 100);
    }
}

} // namespace
