/*
 * Stores clones in a list and sends them through the owner's ProcessEvent, with m_busy cleared
 * again even if a handler throws.
 */
#include "manager/app/qzDelayEventQueue.h"
#include "share/ScopeAutoCleanup.h"

void qzDelayEventQueue::push(const wxEvent& event)
{
    m_events.push_back(boost::shared_ptr<wxEvent>(event.Clone()));
}

bool qzDelayEventQueue::process(int maxCount)
{
    m_busy = true;
    ScopeAutoCleanup<bool*, setBoolFalseCleanup> clearBusy(&m_busy);
    while (maxCount > 0 && !m_events.empty() && m_owner) {
        --maxCount;
        boost::shared_ptr<wxEvent> event = m_events.front();
        // Removed before it is handled, so a throwing handler does not get it twice.
        m_events.pop_front();
        m_owner->ProcessEvent(*event);
    }
    return m_events.empty();
}

bool qzDelayEventQueue::replayOnIdle(bool viewBusy)
{
    if (viewBusy || m_events.empty())
        return false;
    return !process(1);
}
