/*
 * Plays bitmaps by re-arming a one-shot timer from its own handler. Each tick scales the frame at
 * m_next to the client size, shows it, starts the wait for the following tick and advances the
 * index. Playback ends when stop() is called or when a tick finds the control hidden or without
 * frames.
 */
#include "toolkit/qzVectorAnimationBitmap.h"

#include "toolkit/qzRenderer.h"

namespace {
const int kDefaultDelay = 1000;
}

qzVectorAnimationBitmap::qzVectorAnimationBitmap(qzITransObject* parentObject, bool transparent, wxWindow* parent,
                                                 wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                                 const wxString& name)
    : qzStaticBitmap(parentObject, transparent, parent, id, wxNullBitmap, pos, size, style, name),
      m_next(0),
      m_timer(this)
{
    setBitmapAlignment(QZ_ALIGN_CENTRE);
    setScaleBitmap(true);
    setBackgroundBrush(*wxTRANSPARENT_BRUSH);
    setBorderSize(wxSize(0, 0));
    Bind(wxEVT_TIMER, &qzVectorAnimationBitmap::onTimer, this, m_timer.GetId());
}

qzVectorAnimationBitmap::~qzVectorAnimationBitmap()
{
    m_timer.Stop();
}

bool qzVectorAnimationBitmap::Destroy()
{
    stop();
    return qzStaticBitmap::Destroy();
}

void qzVectorAnimationBitmap::setFrames(const std::vector<wxBitmap>& frames, const std::vector<int>& delays)
{
    m_frames = frames;
    m_delays = delays;
}

void qzVectorAnimationBitmap::insertFrame(size_t index, const wxBitmap& bitmap, int delay)
{
    // An index past the end appends, so any large value adds a last frame.
    if (index >= m_frames.size()) {
        m_frames.push_back(bitmap);
        m_delays.push_back(delay);
        return;
    }
    m_frames.insert(m_frames.begin() + index, bitmap);
    if (index < m_delays.size())
        m_delays.insert(m_delays.begin() + index, delay);
    else
        m_delays.push_back(delay);
}

void qzVectorAnimationBitmap::play()
{
    // The first frame is shown from the event loop about 1 ms later, not inside this call.
    m_timer.StartOnce(1);
}

void qzVectorAnimationBitmap::stop()
{
    m_timer.Stop();
}

void qzVectorAnimationBitmap::onTimer(wxTimerEvent&)
{
    // Returning without re-arming ends playback; showing the control again needs a new play().
    if (!IsShown() || !IsShownOnScreen())
        return;
    if (m_next < 0 || m_next >= static_cast<int>(m_frames.size()))
        m_next = 0;
    if (m_frames.empty())
        return;
    SetBitmap(scaleBitmap(m_frames[m_next], GetClientSize(), true));
    int delay = kDefaultDelay;
    // Frames beyond the delay list use its last entry: with delays 100 and 200, the third frame
    // also waits 200 ms.
    if (!m_delays.empty())
        delay = m_next < static_cast<int>(m_delays.size()) ? m_delays[m_next] : m_delays.back();
    m_timer.StartOnce(std::max(delay, 1));
    ++m_next;
}
