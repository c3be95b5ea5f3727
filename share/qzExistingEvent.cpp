/*
 * Wraps a named Windows mutex that is created on the first take and kept until destruction, so
 * later takes reuse one handle.
 */
#include "share/qzExistingEvent.h"

#include "share/CErrLog.h"
#include "share/CShareInfo.h"

qzExistingEvent::qzExistingEvent(const wchar_t* name) : m_name(name ? name : L"") {}

qzExistingEvent::~qzExistingEvent()
{
    requireExistingState(false);
    if (m_mutex)
        CloseHandle(m_mutex);
}

bool qzExistingEvent::requireExistingState(bool take)
{
    if (!take) {
        if (m_held)
            ReleaseMutex(m_mutex);
        m_held = false;
        return true;
    }
    // Waiting again would raise the mutex's own count, and one release would then not free it.
    if (m_held)
        return true;
    if (!m_mutex) {
        m_mutex = CreateMutexW(nullptr, FALSE, CShareInfo::GetKernelObjectName(m_name.c_str()).c_str());
        if (!m_mutex) {
            CErrLog::Write(qzGetLogString(L"File msg: %s line: %d - ", L".\\qzExistingEvent", __LINE__) +
                           L"CreateMutexW failed, error " + std::to_wstring(GetLastError()));
            return false;
        }
    }
    DWORD result = WaitForSingleObject(m_mutex, m_timeoutMs);
    // A time-out leaves m_held false but keeps the handle for another try.
    m_held = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    return m_held;
}
