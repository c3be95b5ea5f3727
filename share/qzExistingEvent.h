#pragma once
// A per-user named state that one process at a time can hold (single-instance checks).
#include <windows.h>
#include <string>

class qzExistingEvent
{
public:
    explicit qzExistingEvent(const wchar_t* name);
    ~qzExistingEvent();
    qzExistingEvent(const qzExistingEvent&) = delete;
    qzExistingEvent& operator=(const qzExistingEvent&) = delete;

    // How long requireExistingState(true) waits for another holder to let go (default 0).
    void setBufferStateTimeoutInterval(DWORD ms) { m_timeoutMs = ms; }
    // take = true: true when this process holds the state now (an abandoned state counts as taken).
    // take = false: lets go of it; returns true.
    bool requireExistingState(bool take);
    bool isHeld() const { return m_held; }

private:
    std::wstring m_name;
    HANDLE m_mutex = nullptr;
    DWORD m_timeoutMs = 0;
    bool m_held = false;
};
