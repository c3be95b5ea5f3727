/*
 * Scrolls a column of items inside an inner list and decides when the two scroll buttons are
 * needed. Item changes go to the inner list, which reports the changed region; the buttons are
 * then brought up to date and the region is repainted. Button clicks, the repeat timer and the
 * wheel all end in scroll(), which turns a number of steps into a pixel distance and moves the
 * items. Each completed scroll updates the button states, and reaching an end disables the
 * matching button and stops the repeat.
 */
#include "toolkit/qzVerticalBtList.h"

#include <algorithm>
#include <wx/msgdlg.h>

#include "toolkit/qzILayoutListItem.h"
#include "toolkit/qzListEvent.h"

// The buttons stay null here because they come from pure virtual methods, which a constructor
// cannot call; the first updateScrollButtons creates them.
qzVerticalBtList::qzVerticalBtList(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                                   const wxPoint& pos, const wxSize& size, long style, const wxString& name,
                                   int features)
    : qzTransPanel(parentObject, transparent, parent, id, pos, size, style, name, features),
      m_innerList(this, true, this, wxID_ANY, wxPoint(0, kInnerListTop),
                  wxSize(GetClientSize().x, GetClientSize().y - kInnerListTop), 0, wxT("qzTransPanel"),
                  ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR),
      m_upButton(nullptr),
      m_downButton(nullptr),
      m_pressedButton(nullptr),
      m_wheelRemainder(0),
      m_scrollTimer(this)
{
    setBorderPen(*wxBLACK_PEN);
    setBackgroundBrush(*wxWHITE_BRUSH);
    Bind(wxEVT_MOUSEWHEEL, &qzVerticalBtList::onWheel, this);
    Bind(wxEVT_TIMER, &qzVerticalBtList::onTimer, this, m_scrollTimer.GetId());
}

qzVerticalBtList::~qzVerticalBtList()
{
    if (m_scrollTimer.IsRunning())
        m_scrollTimer.Stop();
}

int qzVerticalBtList::insertItem(qzILayoutListItem* item, int index, bool delayPaint)
{
    wxRegion changed;
    int inserted = m_innerList.insertItem(item, index, &changed);
    // Must precede the repaint: showing or hiding the buttons resizes the inner list, and
    // repaintArea clips to its client area.
    updateScrollButtons();
    repaintArea(changed, delayPaint);
    return inserted;
}

qzILayoutListItem* qzVerticalBtList::removeItem(int index, int count, bool delayPaint)
{
    wxRegion changed;
    qzILayoutElement* removed = m_innerList.removeItem(index, count, &changed);
    // Where the removed item stood shows what now lies there.
    if (removed)
        changed.Union(wxRect(removed->getPosition(), removed->getSize()));
    updateScrollButtons();
    repaintArea(changed, delayPaint);
    return dynamic_cast<qzILayoutListItem*>(removed);
}

void qzVerticalBtList::moveItem(int from, int to, bool delayPaint)
{
    wxRegion changed;
    m_innerList.moveItem(from, to, &changed);
    repaintArea(changed, delayPaint);
}

bool qzVerticalBtList::takeItems(qzLayoutElementVector& out)
{
    bool taken = m_innerList.takeItems(out);
    // Unlike inserting and removing, this asks for no repaint of the rows themselves.
    updateScrollButtons();
    return taken;
}

qzILayoutListItem* qzVerticalBtList::getItem(int index) const
{
    return dynamic_cast<qzILayoutListItem*>(m_innerList.getItem(index));
}

int qzVerticalBtList::indexOf(const qzILayoutListItem* item) const
{
    return m_innerList.indexOf(item);
}

wxRect qzVerticalBtList::itemRect(int index)
{
    wxRect rect;
    m_innerList.getItemsRect(index, index, rect);
    return rect;
}

// The row whose own pixels hold the point. The list's hit test also takes the pixel row just below an
// element, so a row lying wholly above the top would count as holding (0, 0).
int qzVerticalBtList::rowAt(const wxPoint& point)
{
    for (int i = 0; i < getItemCount(); ++i)
        if (itemRect(i).Contains(point))
            return i;
    return qzLayoutInnerList::NOT_FOUND;
}

bool qzVerticalBtList::findReference(int& reference, int& offset)
{
    // Tries the row at the top edge first, then one ending at the bottom edge, and last a row cut
    // by the bottom edge. Only the last case sets an offset: with height 100 and a 40 pixel row at
    // y 70 it is 30, so scroll(-1) moves by -40 + 30 = -10 and the row ends exactly at the bottom.
    const int height = m_innerList.GetClientSize().y;
    offset = 0;
    reference = m_innerList.findItemAt(wxPoint(0, 0));
    if (reference != qzLayoutInnerList::NOT_FOUND)
        return true;
    reference = m_innerList.findItemByBottomLeft(wxPoint(0, height));
    if (reference != qzLayoutInnerList::NOT_FOUND)
        return true;
    reference = rowAt(wxPoint(0, height));
    if (reference == qzLayoutInnerList::NOT_FOUND)
        return false;
    offset = height - m_innerList.getItem(reference)->getPosition().y;
    return true;
}

void qzVerticalBtList::scroll(int steps)
{
    const int count = getItemCount();
    if (count == 0 || steps == 0)
        return;
    const wxRect first = itemRect(0);
    const wxRect last = itemRect(count - 1);
    // Nothing moves when the end in that direction is already in view.
    if (steps > 0 && first.y >= 0)
        return;
    if (steps < 0 && last.y + last.height <= m_innerList.GetClientSize().y)
        return;
    int reference = 0;
    int offset = 0;
    // No row could be found to count from, so the layout is rebuilt and this scroll is dropped.
    if (!findReference(reference, offset)) {
        repairLayout();
        return;
    }
    // The reference row counts as the first step, hence the correction by one. From row 5, two
    // steps up give target 4 and two down give 6; either way the span holds two rows, and their
    // height is the distance. The clamp keeps the target inside the list.
    const int target = std::min(std::max(reference - steps + (steps > 0 ? 1 : -1), 0), count - 1);
    wxRect span;
    m_innerList.getItemsRect(reference, target, span);
    int delta = span.height * (steps > 0 ? 1 : -1) + offset;
    wxRect all;
    m_innerList.getItemsRect(0, count - 1, all);
    // For example, with the first item at -30 and a delta of 40 it would land at 10, so delta
    // becomes 30.
    if (steps > 0 && all.y + delta > 0)
        delta = -all.y;  // the first item stops at the top
    // Both bottoms are the last pixel inside. With inner height 100 the limit is 99, so a last
    // item ending at 110 moves by at most -11.
    if (steps < 0 && all.GetBottom() + delta < innerBottom())
        delta = innerBottom() - all.GetBottom();  // the last item stops at the bottom
    wxRegion changed;
    m_innerList.scrollBy(0, delta, &changed, false);
    repaintArea(changed, false);
    updateButtonStates();
}

void qzVerticalBtList::repairLayout()
{
    wxMessageDialog box(nullptr,
                        wxString::FromUTF8("系统内部数据错误，点击OK按钮后会自动修复！\n将不会影响您的正常使用和数据"
                                           "的完整性！如带来任何不便之处请见谅\n"),
                        wxString::FromUTF8("系统错误"), wxOK);
    // The dialog is modal, so the new layout starts only once it is closed. It begins with item 0
    // at the top, which gives up the former scroll position.
    box.ShowModal();
    m_innerList.relayoutAt(0, wxPoint(0, 0), -1, DirtyRegionPtr(), false);
}

void qzVerticalBtList::scrollToItem(int index, bool stepWhenCut)
{
    // In an empty list -1 stays -1 and is turned away by the range check below.
    if (index == -1)
        index = getItemCount() - 1;
    if (index < 0 || index >= getItemCount())
        return;
    // Every pass moves the item or ends; the count only guards against a list that never settles.
    for (int pass = 0; pass <= getItemCount(); ++pass) {
        const wxPoint before = m_innerList.getItem(index)->getPosition();
        // An unchanged position means scroll() was stopped at an end, and further passes would do
        // no more.
        if (!stepTowards(index, stepWhenCut) || m_innerList.getItem(index)->getPosition() == before)
            return;
    }
}

bool qzVerticalBtList::stepTowards(int index, bool stepWhenCut)
{
    const wxRect item = itemRect(index);
    const int bottom = item.GetBottom();
    const int clientBottom = innerBottom();
    if (bottom < 0) {
        // Above: step to the item now at the top; in a gap between items, one step the same way.
        int top = rowAt(wxPoint(0, 0));
        // With 20 pixel rows, row 5 at the top and row 2 wanted, this is scroll(3): 60 pixels
        // down, which brings row 2 from -60 to 0.
        scroll(top == qzLayoutInnerList::NOT_FOUND ? 1 : top - index);
        return true;
    }
    if (item.y > clientBottom) {
        // The point lies one pixel below the visible area, and the difference is negative, so
        // later rows come up.
        int shown = rowAt(wxPoint(0, m_innerList.GetClientSize().y));
        scroll(shown == qzLayoutInnerList::NOT_FOUND ? -1 : shown - index);
        return true;
    }
    if (item.y < 0 && bottom > 0) {
        if (stepWhenCut)
            scroll(1);
        // After a step the caller checks the item again; without stepWhenCut a partly visible item
        // is accepted as it is.
        return stepWhenCut;
    }
    if (item.y < clientBottom && bottom > clientBottom) {
        if (stepWhenCut)
            scroll(-1);
        return stepWhenCut;
    }
    return false;
}

void qzVerticalBtList::notifyItemEvent(int index, bool immediate)
{
    if (index == -1)
        index = getItemCount() - 1;
    // Also catches an empty list, where -1 has stayed -1.
    qzILayoutListItem* item = (index >= 0 && index < getItemCount()) ? getItem(index) : nullptr;
    if (!item)
        return;
    qzListEvent event(qzEVT_LIST_ITEM_ACTIVATED, -1);
    event.SetId(GetId());
    event.setIndex(index);
    wxObject* object = dynamic_cast<wxObject*>(item);
    // Handlers get the item itself as event object when it is a wxObject, and otherwise its
    // window.
    event.SetEventObject(object ? object : item->getWindow());
    event.setItem(item);
    // ProcessEvent runs the handlers before this method returns. The pending form is delivered
    // later from the event loop and carries plain pointers, so the item has to live until then.
    if (immediate)
        GetEventHandler()->ProcessEvent(event);
    else
        GetEventHandler()->AddPendingEvent(event);
}

bool qzVerticalBtList::buttonsShown() const
{
    return m_upButton && m_upButton->IsShown();
}

void qzVerticalBtList::placeInnerList(const wxPoint& position, const wxSize& size)
{
    m_innerList.SetSize(wxRect(position, size));
    // Repaints the whole panel, since moving the inner list also uncovers strips around it.
    refreshRect(GetClientRect(), false, false);
}

void qzVerticalBtList::updateScrollButtons()
{
    if (!m_upButton)
        setScrollUpButton(createScrollUpButton(), true);
    if (!m_downButton)
        setScrollDownButton(createScrollDownButton(), true);
    wxRect items;
    m_innerList.getItemsRect(0, -1, items);
    // Puts the items where they would stand with the buttons hidden, whatever is shown now. In a
    // panel 200 high, unscrolled items of 192 pixels end at 200 and fit, while 193 do not.
    items.Offset(0, kInnerListTop);
    const wxSize client = GetClientSize();
    if (GetClientRect().Contains(items) || (items.width == 0 && items.height == 0)) {
        if (buttonsShown()) {
            m_upButton->Hide();
            if (m_downButton)
                m_downButton->Hide();
            placeInnerList(wxPoint(0, kInnerListTop), wxSize(client.x, client.y - kInnerListTop));
        }
        return;
    }
    if (m_upButton && m_downButton && !buttonsShown()) {
        const int upHeight = m_upButton->GetSize().y;
        // The list takes the space between the buttons: with a panel 200 high and buttons of 20 it
        // starts at 20 and is 160 high. This comes before updateButtonStates, which measures
        // against the new height.
        placeInnerList(wxPoint(0, upHeight), wxSize(client.x, client.y - upHeight - m_downButton->GetSize().y));
        m_upButton->Show();
        m_downButton->Show();
    }
    updateButtonStates();
}

void qzVerticalBtList::updateButtonStates()
{
    const int count = getItemCount();
    if (count == 0)
        return;
    const wxRect first = itemRect(0);
    const wxRect last = itemRect(count - 1);
    // Up is usable while the first item starts above the view, down while the last one ends below
    // it.
    setButtonState(m_upButton, first.y < 0, m_downButton);
    setButtonState(m_downButton, last.y + last.height > m_innerList.GetClientSize().y, m_upButton);
}

void qzVerticalBtList::setButtonState(wxWindow* button, bool enable, wxWindow* other)
{
    if (!button || button->IsEnabled() == enable)
        return;
    // A disabled window gets no mouse release, so the repeat has to end here rather than in
    // onButtonUp.
    if (!enable) {
        if (m_scrollTimer.IsRunning())
            m_scrollTimer.Stop();
        if (m_pressedButton == button)
            m_pressedButton = nullptr;  // a disabled button is no longer held
    }
    button->Enable(enable);
    // Hands the focus to the opposite button, as the disabled one can no longer take input.
    if (!enable && other && other->IsShownOnScreen())
        other->SetFocus();
    button->Refresh();
}

void qzVerticalBtList::repaintArea(const wxRegion& region, bool delay)
{
    wxRegion area(region);
    // Parts scrolled out of view are cut off, and a change wholly outside causes no repaint.
    area.Intersect(m_innerList.GetClientRect());
    if (area.IsEmpty())
        return;
    if (delay)
        m_innerList.delayRefresh(area);
    else
        m_innerList.refreshRegion(area, true, false);
}

void qzVerticalBtList::setScrollUpButton(wxWindow* button, bool fitWidth)
{
    setScrollButton(m_upButton, button, fitWidth, true);
}

void qzVerticalBtList::setScrollDownButton(wxWindow* button, bool fitWidth)
{
    setScrollButton(m_downButton, button, fitWidth, false);
}

void qzVerticalBtList::setScrollButton(wxWindow*& slot, wxWindow* button, bool fitWidth, bool up)
{
    // The old button loses its handlers but is not destroyed here, and a hold on it is forgotten
    // so that the timer stops stepping for it.
    if (slot)
        connectButton(slot, false);
    if (m_pressedButton == slot)
        m_pressedButton = nullptr;
    slot = button;
    if (!button)
        return;
    if (fitWidth)
        button->SetSize(GetSize().x, button->GetSize().y);
    button->Hide();
    // The down button sits at the bottom edge: a 20 pixel button in a panel 200 high goes to y
    // 180. This uses the size the panel has now.
    button->Move(0, up ? 0 : GetSize().y - button->GetSize().y);
    connectButton(button, true);
}

void qzVerticalBtList::connectButton(wxWindow* button, bool connect)
{
    if (connect) {
        button->Bind(wxEVT_BUTTON, &qzVerticalBtList::onButtonClicked, this);
        button->Bind(wxEVT_LEFT_DOWN, &qzVerticalBtList::onButtonDown, this);
        button->Bind(wxEVT_LEFT_UP, &qzVerticalBtList::onButtonUp, this);
    } else {
        // Unbind finds a handler only by the same event, method and object as given to Bind, so
        // both branches must stay in step.
        button->Unbind(wxEVT_BUTTON, &qzVerticalBtList::onButtonClicked, this);
        button->Unbind(wxEVT_LEFT_DOWN, &qzVerticalBtList::onButtonDown, this);
        button->Unbind(wxEVT_LEFT_UP, &qzVerticalBtList::onButtonUp, this);
    }
}

void qzVerticalBtList::onButtonClicked(wxCommandEvent& event)
{
    if (event.GetEventObject() == m_upButton)
        scroll(1);
    else if (event.GetEventObject() == m_downButton)
        scroll(-1);
}

// The press may also come as a synthetic event of a drag over the button, with the button's id.
void qzVerticalBtList::onButtonDown(wxMouseEvent& event)
{
    // Lets the button's own press handling run as well; without it the button would not produce
    // its click.
    event.Skip();
    m_pressedButton = wxDynamicCast(event.GetEventObject(), wxWindow);
    // The first repeat comes after a full period, so a press shorter than 200 ms scrolls once,
    // through the click alone.
    m_scrollTimer.Start(kRepeatPeriod, wxTIMER_CONTINUOUS);
}

void qzVerticalBtList::onButtonUp(wxMouseEvent& event)
{
    event.Skip();
    m_pressedButton = nullptr;
    m_scrollTimer.Stop();
}

void qzVerticalBtList::onTimer(wxTimerEvent&)
{
    // The null test matters because a missing button is null too and would otherwise match an
    // empty m_pressedButton.
    if (m_pressedButton && m_pressedButton == m_upButton)
        scroll(1);
    else if (m_pressedButton && m_pressedButton == m_downButton)
        scroll(-1);
}

void qzVerticalBtList::onWheel(wxMouseEvent& event)
{
    const int delta = event.GetWheelDelta();
    if (delta == 0)
        return;
    // Collects rotation until it fills a whole step, for wheels that report finer turns. With a
    // delta of 120, three turns of 40 give 0, 0 and 1 step. Division truncates toward zero, so
    // -180 gives -1 step and leaves -60.
    m_wheelRemainder += event.GetWheelRotation();
    const int steps = m_wheelRemainder / delta;
    m_wheelRemainder -= steps * delta;
    scroll(steps);
}

void qzVerticalBtList::connectWheel(wxWindow* window)
{
    // Lets another window's wheel scroll this list; all connected windows share the same
    // remainder.
    if (window)
        window->Bind(wxEVT_MOUSEWHEEL, &qzVerticalBtList::onWheel, this);
}

void qzVerticalBtList::disconnectWheel(wxWindow* window)
{
    if (window)
        window->Unbind(wxEVT_MOUSEWHEEL, &qzVerticalBtList::onWheel, this);
}
