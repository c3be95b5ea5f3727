/*
 * Keeps at most one working thread per object; m_working, not the handle, decides whether a new
 * one is needed.
 */
#include "crashrpt/OnDemandThread.h"

bool OnDemandThread::ensureRunning(LPTHREAD_START_ROUTINE entry, void* argument)
{
    if (m_working)
        return true;
    // The previous thread has announced its end; closing its handle leaves the duplicates held by
    // waiters valid.
    if (m_handle)
        CloseHandle(m_handle);
    m_handle = CreateThread(nullptr, 0, entry, argument, 0, nullptr);
    m_working = m_handle != nullptr;
    return m_working;
}

HANDLE OnDemandThread::duplicateHandle() const
{
    HANDLE copy = nullptr;
    if (m_handle && !DuplicateHandle(GetCurrentProcess(), m_handle, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0))
        copy = nullptr;
    return copy;
}
