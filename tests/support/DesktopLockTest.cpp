/*
 * Checks that the lock excludes a second holder, can be released from another thread, and becomes
 * free when the process holding it is killed.
 */
#include "tests/support/DesktopLock.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

using namespace qztest;

namespace {

std::wstring uniqueLockName() {
    return L"qzt-lock-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount());
}

}  // namespace

TEST(DesktopLock, OneHolderAtATimeAndReleaseFromAnotherThread) {
    const std::wstring name = uniqueLockName();
    // Two locks in one process do exclude each other, since each waits on its own thread. A single
    // thread could take the same mutex twice.
    DesktopLock first(name), second(name);
    ASSERT_TRUE(first.acquire(1000));
    EXPECT_TRUE(first.held());
    EXPECT_TRUE(first.acquire(0)) << "acquiring again while held is a no-op";
    const DWORD start = GetTickCount();
    EXPECT_FALSE(second.acquire(200));
    EXPECT_GE(GetTickCount() - start, 150u);
    EXPECT_FALSE(second.held());
    std::thread([&] { first.release(); }).join();
    EXPECT_FALSE(first.held());
    EXPECT_TRUE(second.acquire(1000));
}

TEST(DesktopLock, AHolderThatDiesFreesTheLock) {
    const std::wstring name = uniqueLockName();
    const std::wstring heldEvent = name + L"-held";
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, heldEvent.c_str());
    ChildProcess holder;
    ASSERT_TRUE(holder.start(binPath(L"qzt_childhelper.exe"), {L"hold", name, heldEvent}));
    // Waits until the child owns the mutex; otherwise the lock below might get it first.
    ASSERT_EQ(WaitForSingleObject(held, 10000), WAIT_OBJECT_0);
    DesktopLock lock(name);
    EXPECT_FALSE(lock.acquire(100));
    ASSERT_TRUE(holder.kill());
    // The killed child never released the mutex, so this wait ends as abandoned, which counts as
    // acquired.
    EXPECT_TRUE(lock.acquire(5000));
    CloseHandle(held);
}
