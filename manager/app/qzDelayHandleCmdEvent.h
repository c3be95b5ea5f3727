#pragma once
// A command kept for later: replayed from the deferred queue to its handler or processor.
#include "share/AutoCleanComInterface.h"
#include "share/qzCmdMsg.h"
#include "share/qzICmdProcess.h"
#include <wx/event.h>
#ifdef __WINDOWS__
#include <wx/msw/winundef.h>  // windows.h, included by share, renames GetClassInfo
#endif

class qzDelayHandleCmdEvent;
wxDECLARE_EVENT(qzEVT_DELAY_HANDLE_CMD, qzDelayHandleCmdEvent);

class qzDelayHandleCmdEvent : public wxCommandEvent
{
public:
    qzDelayHandleCmdEvent(wxEventType type = qzEVT_DELAY_HANDLE_CMD, int id = -1);
    qzDelayHandleCmdEvent(const qzDelayHandleCmdEvent& other);
    wxEvent* Clone() const override { return new qzDelayHandleCmdEvent(*this); }

    void setCmdProcess(qzICmdProcess* processor) { m_processor = processor; }
    void setHandler(qzCmdProcessFunc handler) { m_handler = handler; }
    // Adds a reference of its own.
    void setCmdMsg(qzCmdMsg* msg) { m_msg.attach(msg, true); }
    qzICmdProcess* getCmdProcess() const { return m_processor; }
    qzCmdProcessFunc getHandler() const { return m_handler; }
    // A holder with a new reference.
    AutoCleanComInterface<qzCmdMsg> getCmdMsg() const { return m_msg; }

    // Hands the message to whoever should get it: the message itself, the handler, then the processor.
    void deliver() const;

private:
    qzICmdProcess* m_processor = nullptr;
    qzCmdProcessFunc m_handler = nullptr;
    AutoCleanComInterface<qzCmdMsg> m_msg;
    wxDECLARE_DYNAMIC_CLASS(qzDelayHandleCmdEvent);
};
