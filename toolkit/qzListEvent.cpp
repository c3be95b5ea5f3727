/*
 * Defines a command event carrying an index and an item pointer; Clone, which wxWidgets needs for
 * queued events, copies both, sharing the item.
 */
#include "toolkit/qzListEvent.h"

wxDEFINE_EVENT(qzEVT_LIST_ITEM_ACTIVATED, qzListEvent);
wxIMPLEMENT_DYNAMIC_CLASS(qzListEvent, wxCommandEvent);

qzListEvent::qzListEvent(wxEventType type, int id) : wxCommandEvent(type, id), m_index(0), m_item(nullptr)
{
}

qzListEvent::qzListEvent(const qzListEvent& other)
    : wxCommandEvent(other), m_index(other.m_index), m_item(other.m_item)
{
}

wxEvent* qzListEvent::Clone() const
{
    return new qzListEvent(*this);
}
