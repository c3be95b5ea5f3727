#pragma once
// A lock across processes, held while a test owns something that exists once
// per desktop (the stand-in shell's windows). Built on a named mutex held by a
// thread of its own, so it may be released from any thread, and a test process
// that dies frees it at once (the mutex is then abandoned, which counts as free).
#include <windows.h>

#include <string>

namespace qztest {

class DesktopLock {
public:
    explicit DesktopLock(std::wstring name) : name_(std::move(name)) {}
    ~DesktopLock() { release(); }
    DesktopLock(const DesktopLock&) = delete;
    DesktopLock& operator=(const DesktopLock&) = delete;

    // Waits up to timeoutMs for the lock; true once held.
    bool acquire(int timeoutMs);
    void release();
    bool held() const { return holder_ != nullptr; }

private:
    static DWORD WINAPI holderMain(void* self);

    std::wstring name_;
    int timeoutMs_ = 0;
    HANDLE holder_ = nullptr;
    HANDLE acquired_ = nullptr;
    HANDLE releaseNow_ = nullptr;
    bool gotIt_ = false;
};

}  // namespace qztest
