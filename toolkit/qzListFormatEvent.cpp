/*
 * Defines the layout-request event type and starts each event with no items, both indexes
 * UNRESOLVED and forwarding off, until the sender fills them in.
 */
#include "toolkit/qzListFormatEvent.h"

wxDEFINE_EVENT(qzEVT_LIST_FORMAT, qzListFormatEvent);
wxIMPLEMENT_DYNAMIC_CLASS(qzListFormatEvent, qzListEvent);

qzListFormatEvent::qzListFormatEvent(wxEventType type, int id)
    : qzListEvent(type, id), m_firstItem(nullptr), m_lastItem(nullptr), m_firstIndex(UNRESOLVED),
      m_lastIndex(UNRESOLVED), m_forward(false)
{
}

wxEvent* qzListFormatEvent::Clone() const
{
    return new qzListFormatEvent(*this);
}
