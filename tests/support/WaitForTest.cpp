/*
 * Checks the waiting functions by counting how often the condition is asked and by measuring the
 * time with the same tick counter they use. The upper time limits are generous so that a loaded
 * machine does not fail them. The last test adds a message-only window, to show that only the
 * pumping variant lets messages for the waiting thread through.
 */
#include "tests/support/WaitFor.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qztest;

TEST(WaitFor, ReturnsAsSoonAsTheConditionHolds) {
    int calls = 0;
    const DWORD start = GetTickCount();
    // The third call holds, so only two pauses of 10 ms are needed; staying under 2000 ms shows
    // that the 5000 ms were not waited out.
    EXPECT_TRUE(waitFor([&] { return ++calls >= 3; }, 5000, 10));
    EXPECT_EQ(calls, 3);
    EXPECT_LT(GetTickCount() - start, 2000u);
}

TEST(WaitFor, GivesUpAtTheDeadlineAfterALastCheck) {
    struct Case {
        int timeoutMs;
        int pollMs;
    };
    // With 150/1000 the pause is cut to the 150 ms left, so the second check still comes at the
    // deadline. With 100/0 the interval is raised to 1 ms.
    for (const Case c : {Case{0, 20}, Case{150, 20}, Case{150, 1000}, Case{100, 0}}) {
        int calls = 0;
        const DWORD start = GetTickCount();
        EXPECT_FALSE(waitFor([&] { return ++calls < 0; }, c.timeoutMs, c.pollMs));
        const DWORD elapsed = GetTickCount() - start;
        EXPECT_GE(elapsed + 16, DWORD(c.timeoutMs)) << c.timeoutMs << "/" << c.pollMs;  // tick granularity
        EXPECT_LT(elapsed, DWORD(c.timeoutMs) + 2000) << c.timeoutMs << "/" << c.pollMs;
        EXPECT_GE(calls, c.timeoutMs == 0 ? 1 : 2) << "checked at start and at the deadline";
    }
}

TEST(WaitFor, SeesAChangeMadeByAnotherThread) {
    std::atomic<bool> flag{false};
    std::thread setter([&] {
        Sleep(100);  // the work being waited for, not synchronisation
        flag = true;
    });
    EXPECT_TRUE(waitFor([&] { return flag.load(); }, 5000));
    setter.join();
}

namespace {

std::atomic<int> received{0};

LRESULT CALLBACK countingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        // Adding the wParam makes the total tell which messages arrived: 1, then 1 + 2 = 3, then 3
        // + 4 = 7.
        received += int(wParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

TEST(WaitForPumping, DispatchesThisThreadsMessagesWhileWaiting) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = countingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"qzt-waitfor-window";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    received = 0;

    // Without pumping the posted message is never handled.
    PostMessageW(window, WM_APP, 1, 0);
    EXPECT_FALSE(waitFor([] { return received > 0; }, 100));
    EXPECT_TRUE(waitForPumping([] { return received == 1; }, 5000));

    // A message sent from another thread needs this thread to take it in.
    std::thread sender([window] { SendMessageW(window, WM_APP, 2, 0); });
    EXPECT_TRUE(waitForPumping([] { return received == 3; }, 5000));
    sender.join();

    PostMessageW(window, WM_APP, 4, 0);
    EXPECT_EQ(pumpMessages(), 1);
    EXPECT_EQ(received, 7);
    DestroyWindow(window);
}
