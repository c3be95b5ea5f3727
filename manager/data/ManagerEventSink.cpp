/*
 * Guards the target pointer with one lock that post holds while it queues, so once
 * setTarget(nullptr) has returned, no post is still using the old target.
 */
#include "manager/data/ManagerEventSink.h"
#include <wx/thread.h>

namespace ManagerEventSink {

namespace {
wxCriticalSection& lock()
{
    // Built at the first call, so it does not depend on the order in which static objects of other
    // files are set up.
    static wxCriticalSection section;
    return section;
}
wxEvtHandler* g_target = nullptr;
}

void setTarget(wxEvtHandler* target)
{
    wxCriticalSectionLocker locker(lock());
    g_target = target;
}

bool post(wxEvent* event)
{
    wxCriticalSectionLocker locker(lock());
    if (!g_target) {
        // The caller gave the event away, so a dropped one must be deleted here.
        delete event;
        return false;
    }
    wxQueueEvent(g_target, event);
    return true;
}

}
