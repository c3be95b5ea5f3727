/*
 * Carries a command through the deferred queue and passes it to a single receiver on deliver; a
 * clone shares the message and holds a reference to it.
 */
#include "manager/app/qzDelayHandleCmdEvent.h"

wxDEFINE_EVENT(qzEVT_DELAY_HANDLE_CMD, qzDelayHandleCmdEvent);
wxIMPLEMENT_DYNAMIC_CLASS(qzDelayHandleCmdEvent, wxCommandEvent);

qzDelayHandleCmdEvent::qzDelayHandleCmdEvent(wxEventType type, int id) : wxCommandEvent(type, id)
{
}

qzDelayHandleCmdEvent::qzDelayHandleCmdEvent(const qzDelayHandleCmdEvent& other)
    : wxCommandEvent(other), m_processor(other.m_processor), m_handler(other.m_handler), m_msg(other.m_msg)
{
}

void qzDelayHandleCmdEvent::deliver() const
{
    AutoCleanComInterface<qzCmdMsg> msg = getCmdMsg();
    if (!msg)
        return;
    if (msg->isSelfHandled()) {
        msg->handleMsg();
    } else if (m_handler) {
        msg->AddRef();
        m_handler(msg.get());
    } else if (m_processor) {
        // The processor takes over the reference it is given, while the local holder releases its
        // own.
        msg->AddRef();
        m_processor->process(msg.get());
    }
}
