#pragma once
// The schedule of a widget kind's automatic thumbnail: armed when a page is shown, first tried after a
// delay of the kind's own, then a second apart, up to six tries. The count is never reset, so once it
// has run out each later arming gives one single try.
#include <windows.h>

class ThumbnailRetry
{
public:
    static const int Retries = 5;
    static const DWORD RetryMs = 1000;

    explicit ThumbnailRetry(DWORD firstDelayMs) : m_firstDelayMs(firstDelayMs) {}

    void arm(DWORD now)
    {
        m_armed = true;
        m_start = now;
    }
    bool isDue(DWORD now) const { return m_armed && now - m_start >= m_firstDelayMs; }
    void attempted(bool succeeded, DWORD now)
    {
        if (succeeded || m_count >= Retries) {
            m_armed = false;
            return;
        }
        m_start = now - (m_firstDelayMs - RetryMs);
        ++m_count;
    }
    bool isArmed() const { return m_armed; }
    int getCount() const { return m_count; }

private:
    DWORD m_firstDelayMs;
    bool m_armed = false;
    DWORD m_start = 0;
    int m_count = 0;
};
