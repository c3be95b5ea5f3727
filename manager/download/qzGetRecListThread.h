#pragma once
// Fetches the recommendation list on a detached thread of its own and posts qzEVT_SHOW_RECOMMEND_LIST.
#include "share/AutoCleanComInterface.h"
#include "share/qzIGroup.h"
#include <wx/thread.h>

class qzGetRecListThread : public wxThread
{
public:
    // Takes over the caller's reference to recommendGroup (may be null).
    qzGetRecListThread(int eventId, qzIGroup* recommendGroup);

    int getEventId() const { return m_eventId; }
    // How long the request may wait for the server's next bytes.
    void setReceiveTimeout(unsigned long ms) { m_receiveTimeoutMs = ms; }

protected:
    ExitCode Entry() override;
    void OnExit() override;

private:
    void fetchAndPost();

    int m_eventId;
    AutoCleanComInterface<qzIGroup> m_recommendGroup;
    unsigned long m_receiveTimeoutMs = 30000;
};
