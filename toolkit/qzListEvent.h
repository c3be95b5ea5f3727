#pragma once
// An item's event to the list that holds it; the list fills in the index and forwards it.
#include <wx/event.h>
#ifdef __WINDOWS__
#include <wx/msw/winundef.h> // windows.h included earlier renames GetClassInfo
#endif

class qzILayoutListItem;
class qzListEvent;
wxDECLARE_EVENT(qzEVT_LIST_ITEM_ACTIVATED, qzListEvent);

class qzListEvent : public wxCommandEvent
{
public:
    qzListEvent(wxEventType type = qzEVT_LIST_ITEM_ACTIVATED, int id = -1);
    qzListEvent(const qzListEvent& other);
    wxEvent* Clone() const override;

    int getIndex() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    qzILayoutListItem* getItem() const { return m_item; }
    void setItem(qzILayoutListItem* item) { m_item = item; }

private:
    int m_index;
    qzILayoutListItem* m_item;

    wxDECLARE_DYNAMIC_CLASS(qzListEvent);
};
