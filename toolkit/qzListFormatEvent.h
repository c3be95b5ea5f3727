#pragma once
// Asks the list to lay out again after an item changed its size.
#include "toolkit/qzListEvent.h"

class qzListFormatEvent;
wxDECLARE_EVENT(qzEVT_LIST_FORMAT, qzListFormatEvent);

class qzListFormatEvent : public qzListEvent
{
public:
    // Index not yet resolved.
    static const int UNRESOLVED = -2;
    // As last index: to the end of the list.
    static const int TO_END = -1;

    qzListFormatEvent(wxEventType type = qzEVT_LIST_FORMAT, int id = -1);
    qzListFormatEvent(const qzListFormatEvent& other) = default;
    wxEvent* Clone() const override;

    qzILayoutListItem* getFirstItem() const { return m_firstItem; }
    void setFirstItem(qzILayoutListItem* item) { m_firstItem = item; }
    qzILayoutListItem* getLastItem() const { return m_lastItem; }
    void setLastItem(qzILayoutListItem* item) { m_lastItem = item; }
    int getFirstIndex() const { return m_firstIndex; }
    void setFirstIndex(int index) { m_firstIndex = index; }
    int getLastIndex() const { return m_lastIndex; }
    void setLastIndex(int index) { m_lastIndex = index; }
    // Pass the event on to the list's owner instead of laying out.
    bool isForward() const { return m_forward; }
    void setForward(bool forward) { m_forward = forward; }

private:
    qzILayoutListItem* m_firstItem;
    qzILayoutListItem* m_lastItem;
    int m_firstIndex;
    int m_lastIndex;
    bool m_forward;

    wxDECLARE_DYNAMIC_CLASS(qzListFormatEvent);
};
