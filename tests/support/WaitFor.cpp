#include "WaitFor.h"

#include <windows.h>

namespace qztest {

namespace {

using Idle = void (*)(DWORD ms);

void sleepIdle(DWORD ms) { Sleep(ms); }

// Waits for input or the interval, so posted and sent messages are handled at once.
void pumpIdle(DWORD ms) {
    MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    pumpMessages();
}

bool pollUntil(const std::function<bool()>& condition, int timeoutMs, int pollMs, Idle idle) {
    // Elapsed time by DWORD subtraction stays right across the tick counter's wrap.
    const DWORD start = GetTickCount();
    const DWORD timeout = DWORD(timeoutMs < 0 ? 0 : timeoutMs);
    const DWORD interval = DWORD(pollMs < 1 ? 1 : pollMs);
    for (;;) {
        if (condition()) return true;
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeout) return false;
        const DWORD left = timeout - elapsed;
        idle(left < interval ? left : interval);
    }
}

}  // namespace

bool waitFor(const std::function<bool()>& condition, int timeoutMs, int pollMs) {
    return pollUntil(condition, timeoutMs, pollMs, sleepIdle);
}

bool waitForPumping(const std::function<bool()>& condition, int timeoutMs, int pollMs) {
    pumpMessages();
    return pollUntil(condition, timeoutMs, pollMs, pumpIdle);
}

int pumpMessages() {
    int count = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Leave the quit for the test's own loop, which may be waiting for it.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        ++count;
    }
    return count;
}

}  // namespace qztest
