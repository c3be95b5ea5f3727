/*
 * Holds a named mutex on a thread of its own, because Windows lets only the owning thread release
 * a mutex. acquire() starts that thread and waits for its verdict in gotIt_; release() signals it,
 * joins it and closes the handles.
 */
#include "DesktopLock.h"

namespace qztest {

bool DesktopLock::acquire(int timeoutMs) {
    if (holder_) return true;
    timeoutMs_ = timeoutMs;
    gotIt_ = false;
    acquired_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    releaseNow_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    holder_ = acquired_ && releaseNow_ ? CreateThread(nullptr, 0, &DesktopLock::holderMain, this, 0, nullptr) : nullptr;
    if (holder_) {
        // The thread handle is waited on too: if the mutex can't be created, the thread ends
        // without setting the event.
        HANDLE waits[] = {acquired_, holder_};
        WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    }
    if (!gotIt_) release();
    return gotIt_;
}

void DesktopLock::release() {
    if (holder_) {
        SetEvent(releaseNow_);
        WaitForSingleObject(holder_, INFINITE);
        CloseHandle(holder_);
        holder_ = nullptr;
    }
    for (HANDLE* event : {&acquired_, &releaseNow_}) {
        if (*event) CloseHandle(*event);
        *event = nullptr;
    }
    gotIt_ = false;
}

DWORD WINAPI DesktopLock::holderMain(void* self) {
    auto* lock = static_cast<DesktopLock*>(self);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, lock->name_.c_str());
    if (!mutex) return 1;
    const DWORD result = WaitForSingleObject(mutex, DWORD(lock->timeoutMs_));
    // Stored before the event is set, so acquire() reads the finished result.
    lock->gotIt_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    SetEvent(lock->acquired_);
    if (lock->gotIt_) {
        WaitForSingleObject(lock->releaseNow_, INFINITE);
        ReleaseMutex(mutex);
    }
    CloseHandle(mutex);
    return 0;
}

}  // namespace qztest
