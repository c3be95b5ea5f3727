/*
 * Keeps the layout size in step with the window size and handles two events that come from the
 * items. An activation gets the index of its item and is sent on to the parent window. A format
 * event gets its missing indexes; then it is either sent on in the same way or answered here by
 * laying out the range of items again and refreshing the region that changed.
 */
#include "toolkit/qzVerticalInnerList.h"

#include "toolkit/qzILayoutListItem.h"
#include "toolkit/qzListFormatEvent.h"

qzVerticalInnerList::qzVerticalInnerList(qzITransObject* parentObject, bool transparent, wxWindow* parent,
                                         wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                         const wxString& name, int features)
    : qzTransPanel(parentObject, transparent, parent, id, pos, size, style, name, features),
      qzLayoutInnerList(LIST_FREE)
{
    // The DoSetSize override cannot be reached while the base classes are still being constructed,
    // so the layout gets its first size here.
    setSize(size);
    setOnePage(false);  // the items go on below the visible area, where scrolling brings them
    enablePaint(false);  // the items paint themselves
    SetBackgroundColour(wxColour(0, 0, 0, 0));
    setBackgroundBrush(*wxTRANSPARENT_BRUSH);
    setBorderPen(*wxTRANSPARENT_PEN);
    Bind(qzEVT_LIST_ITEM_ACTIVATED, &qzVerticalInnerList::onItemActivated, this);
    Bind(qzEVT_LIST_FORMAT, &qzVerticalInnerList::onItemFormat, this);
}

void qzVerticalInnerList::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    // Read before the base call, which may change it. With a client area of 200 by 300, a call
    // with width 250 and the default height sets the layout to 250 by 300.
    const wxSize client = GetClientSize();
    if ((width != wxDefaultCoord && width != client.x) || (height != wxDefaultCoord && height != client.y))
        setSize(wxSize(width == wxDefaultCoord ? client.x : width, height == wxDefaultCoord ? client.y : height));
    qzTransPanel::DoSetSize(x, y, width, height, sizeFlags);
}

bool qzVerticalInnerList::takeItems(qzLayoutElementVector& out)
{
    bool taken = qzLayoutInnerList::takeItems(out);
    refreshRect(GetClientRect(), false, false);
    return taken;
}

void qzVerticalInnerList::onItemActivated(qzListEvent& event)
{
    event.setIndex(indexOf(event.getItem()));
    passToParent(event);
}

void qzVerticalInnerList::passToParent(qzListEvent& event)
{
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    // Handlers of the parent then see the parent as the sender, not this inner panel.
    event.SetId(parent->GetId());
    event.SetEventObject(parent);
    parent->GetEventHandler()->ProcessEvent(event);
}

void qzVerticalInnerList::onItemFormat(qzListFormatEvent& event)
{
    if (event.getItem() && event.isForward())
        event.setIndex(indexOf(event.getItem()));
    if (event.getFirstItem() && event.getFirstIndex() == qzListFormatEvent::UNRESOLVED)
        event.setFirstIndex(indexOf(event.getFirstItem()));
    if (event.getLastItem() && event.getLastIndex() == qzListFormatEvent::UNRESOLVED)
        event.setLastIndex(indexOf(event.getLastItem()));
    if (event.isForward()) {
        passToParent(event);
        return;
    }
    if (event.getFirstIndex() == qzListFormatEvent::UNRESOLVED || event.getLastIndex() == qzListFormatEvent::UNRESOLVED)
        return;
    // The end passed on is one past the last item: first 3 and last 5 give 3 and 6, while -1
    // stands for the open end.
    const int to = event.getLastIndex() == qzListFormatEvent::TO_END ? -1 : event.getLastIndex() + 1;
    wxRegion changed;
    layout(event.getFirstIndex(), to, &changed, false);
    delayRefresh(changed);
    event.StopPropagation();
}
