#pragma once
// A worker thread started when work is queued that ends once its queue is empty. Every call is made under the
// lock that guards the owner's queue, so work queued while the thread is on its way out starts a new one.
#include <windows.h>

class OnDemandThread
{
public:
    OnDemandThread() = default;
    OnDemandThread(const OnDemandThread&) = delete;
    OnDemandThread& operator=(const OnDemandThread&) = delete;

    // Starts the thread unless it is still working; false when it could not be started.
    bool ensureRunning(LPTHREAD_START_ROUTINE entry, void* argument);
    // Called by the thread when it found its queue empty and is about to return.
    void ending() { m_working = false; }
    // A handle of the last thread started for the caller to wait on and close; null when none was started.
    HANDLE duplicateHandle() const;

private:
    HANDLE m_handle = nullptr;
    bool m_working = false;
};
