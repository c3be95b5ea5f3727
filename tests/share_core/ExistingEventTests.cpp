/*
 * Checks that one named state of qzExistingEvent has one holder at a time, against a helper
 * process and against a second thread. The test waits for the helper's ready event before its
 * first attempt, then kills the helper and takes the state left behind. A second test reuses one
 * name under two TestEnvironment instances, where both attempts must succeed.
 */
#include "share/CShareInfo.h"
#include "share/qzExistingEvent.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ExistingEvent, OneHolderAtATimeAcrossProcessesAndAbandonedCountsAsTaken)
{
    qztest::TestEnvironment env;
    std::wstring readyName = L"qzReady" + env.instance();
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
    ASSERT_NE(ready, nullptr);
    qztest::ChildProcess holder;
    ASSERT_TRUE(holder.start(qztest::binPath(L"share_core_helper.exe"),
                             {L"hold", L"qzUpgraderInstanceCheck", readyName}));
    ASSERT_EQ(WaitForSingleObject(ready, 20000), WAIT_OBJECT_0);
    CloseHandle(ready);

    qzExistingEvent state(L"qzUpgraderInstanceCheck");
    state.setBufferStateTimeoutInterval(100);
    EXPECT_FALSE(state.requireExistingState(true)) << "the other process holds it";

    ASSERT_TRUE(holder.kill());
    // The 100 ms wait above keeps the attempt that must fail short; this longer one leaves the
    // system time to finish ending the killed process.
    state.setBufferStateTimeoutInterval(5000);
    EXPECT_TRUE(state.requireExistingState(true)) << "a state left by a dead process is taken";
    EXPECT_TRUE(state.isHeld());

    // Another thread of this process stands for a second program.
    bool otherTook = true;
    std::thread([&] {
        qzExistingEvent second(L"qzUpgraderInstanceCheck");
        otherTook = second.requireExistingState(true);
    }).join();
    EXPECT_FALSE(otherTook);

    // Passing false gives the state back, so the next thread can take it.
    EXPECT_TRUE(state.requireExistingState(false));
    std::thread([&] {
        qzExistingEvent second(L"qzUpgraderInstanceCheck");
        otherTook = second.requireExistingState(true);
    }).join();
    EXPECT_TRUE(otherTook);
}

TEST(ExistingEvent, InstancesDoNotSeeEachOther)
{
    qzExistingEvent* first;
    {
        qztest::TestEnvironment envA;
        first = new qzExistingEvent(L"qzSameName");
        ASSERT_TRUE(first->requireExistingState(true));
    }
    bool tookInOtherInstance = false;
    {
        qztest::TestEnvironment envB;
        std::thread([&] {
            qzExistingEvent second(L"qzSameName");
            tookInOtherInstance = second.requireExistingState(true);
        }).join();
    }
    // Deleted only after the second attempt, so that success cannot come from a release.
    delete first;
    EXPECT_TRUE(tookInOtherInstance);
}

} // namespace
