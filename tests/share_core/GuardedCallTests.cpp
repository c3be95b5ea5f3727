// The guard every entry point from the system runs through: what the boundary answers and what its report step sees.
#include "share/GuardedCall.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

struct GuardCase
{
    const char* name;
    std::function<int()> body;
    int answer;
    int reports;
    std::string seen;  // what() of the exception the report got; "<none>" for one of no known type
};

TEST(GuardedCall, AnswersTheBodysResultOrTheFallbackAndReportsEachFaultOnce)
{
    const GuardCase cases[] = {
        {"no fault", [] { return 7; }, 7, 0, ""},
        {"standard exception", []() -> int { throw std::runtime_error("disk full"); }, -1, 1, "disk full"},
        {"derived from a standard one", []() -> int { throw std::out_of_range("index"); }, -1, 1, "index"},
        {"of no known type", []() -> int { throw 42; }, -1, 1, "<none>"},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        int reports = 0;
        std::string seen;
        const int answer = runCatchingAll(-1, c.body, [&](const std::exception* error) {
            ++reports;
            seen = error ? error->what() : "<none>";
        });
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(seen, c.seen);
    }
}

TEST(GuardedCall, AFaultWhileReportingStaysInsideTheGuard)
{
    const auto failingReport = [](const std::exception*) { throw std::bad_alloc(); };
    EXPECT_EQ(runCatchingAll(5, []() -> int { throw std::runtime_error("first"); }, failingReport), 5);
    EXPECT_EQ(runCatchingAll(5, []() -> int { throw 1; }, failingReport), 5);
}

TEST(GuardedCall, TheReportRunsInsideTheHandler)
{
    // A boundary may keep the fault itself for later (the toolkit hands it to its event loop).
    std::exception_ptr kept;
    runCatchingAll(0, []() -> int { throw std::runtime_error("kept"); },
               [&](const std::exception*) { kept = std::current_exception(); });
    ASSERT_TRUE(kept);
    try {
        std::rethrow_exception(kept);
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "kept");
    }
}

}  // namespace
