#pragma once
// Events that could not be handled when they came, replayed in arrival order by the owner.
#include <wx/event.h>
#include <boost/shared_ptr.hpp>
#include <list>

class qzDelayEventQueue
{
public:
    explicit qzDelayEventQueue(wxEvtHandler* owner) : m_owner(owner) {}

    // Keeps a clone.
    void push(const wxEvent& event);
    // Replays at most maxCount events synchronously on the owner; returns whether the queue is empty.
    bool process(int maxCount);
    // The idle step: nothing while the view is busy, else one event; returns whether more idle time is wanted.
    bool replayOnIdle(bool viewBusy);
    bool isEmpty() const { return m_events.empty(); }
    // True while process runs: what it replays is handled at once, not deferred again.
    bool isBusy() const { return m_busy; }
    size_t size() const { return m_events.size(); }

private:
    wxEvtHandler* m_owner;
    bool m_busy = false;
    std::list<boost::shared_ptr<wxEvent>> m_events;
};
