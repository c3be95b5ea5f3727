/*
 * Sends an item's events to the parent of its window, and moves item windows for a layout. The
 * events live on the stack and are handled before the notifying call returns; an item without a
 * window or parent sends nothing.
 */
#include "toolkit/qzILayoutListItem.h"

#include "toolkit/qzListFormatEvent.h"

#include <wx/window.h>

void qzILayoutListItem::notifyFormatChanged()
{
    wxWindow* window = getWindow();
    if (!window || !window->GetParent())
        return;
    qzListFormatEvent event(qzEVT_LIST_FORMAT, -1);
    event.setItem(this);
    event.setFirstItem(this);
    event.setLastIndex(-1);
    window->GetParent()->GetEventHandler()->ProcessEvent(event);
}

void qzILayoutListItem::notifyActivated()
{
    wxWindow* window = getWindow();
    if (!window || !window->GetParent())
        return;
    wxWindow* parent = window->GetParent();
    qzListEvent event(qzEVT_LIST_ITEM_ACTIVATED, -1);
    event.SetId(parent->GetId());
    event.SetEventObject(window);
    event.setItem(this);
    parent->GetEventHandler()->ProcessEvent(event);
}

bool qzMoveWindowTo(wxWindow* window, const wxPoint& position, HDWP batch)
{
    HWND hwnd = static_cast<HWND>(window->GetHWND());
    if (batch) {
        HDWP next = ::DeferWindowPos(batch, hwnd, nullptr, position.x, position.y, 0, 0,
                                     SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER | SWP_NOSIZE);
        // Another handle makes the caller's stale; null means the system has freed the batch and
        // nothing is left to end.
        if (next == batch)
            return true;
        // The caller holds only the old handle, so the batch ends here.
        if (next)
            ::EndDeferWindowPos(next);
    }
    RECT client;
    ::GetClientRect(hwnd, &client);
    BOOL moved = ::MoveWindow(hwnd, position.x, position.y, client.right - client.left, client.bottom - client.top,
                              FALSE);
    // With a batch this point is reached only after losing it, so the answer is false even when
    // the window moved.
    return !batch && moved;
}
