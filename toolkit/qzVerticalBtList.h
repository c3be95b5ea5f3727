#pragma once
// A column of list items in a transparent panel, scrolled item by item with an up and a down button
// (repeating every 200 ms while held) and with the mouse wheel. The buttons show only while the
// items do not fit. Items are made by the owner with getInnerList() as parent window and
// getInnerTransObject() as parent object; the owner also destroys them.
#include <wx/timer.h>

#include "toolkit/qzVerticalInnerList.h"

class qzILayoutListItem;
class wxMouseEvent;
class wxTimerEvent;

class qzVerticalBtList : public qzTransPanel
{
public:
    qzVerticalBtList(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id = wxID_ANY,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                     const wxString& name = wxT("qzVerticalBtList"),
                     int features = ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
    ~qzVerticalBtList() override;

    qzITransObject* getInnerTransObject() { return &m_innerList; }
    wxWindow* getInnerList() { return &m_innerList; }

    virtual int insertItem(qzILayoutListItem* item, int index, bool delayPaint);
    // The removed item, which the caller destroys.
    qzILayoutListItem* removeItem(int index, int count, bool delayPaint);
    void moveItem(int from, int to, bool delayPaint);
    bool takeItems(qzLayoutElementVector& out);
    // Positive steps show earlier items, negative ones later items; never past either end.
    virtual void scroll(int steps);
    // Scrolls until the item (-1 the last) is fully visible; a cut item is stepped in only with stepWhenCut.
    void scrollToItem(int index, bool stepWhenCut);
    int getItemCount() const { return m_innerList.getItemCount(); }
    qzILayoutListItem* getItem(int index) const;
    int indexOf(const qzILayoutListItem* item) const;
    void notifyItemEvent(int index, bool immediate);

    void updateScrollButtons();
    void updateButtonStates();
    // region is in the inner list's coordinates.
    void repaintArea(const wxRegion& region, bool delay);
    void setScrollUpButton(wxWindow* button, bool fitWidth);
    void setScrollDownButton(wxWindow* button, bool fitWidth);
    wxWindow* getScrollUpButton() const { return m_upButton; }
    wxWindow* getScrollDownButton() const { return m_downButton; }
    void connectWheel(wxWindow* window);
    void disconnectWheel(wxWindow* window);
    bool isScrollTimerRunning() const { return m_scrollTimer.IsRunning(); }

    // Milliseconds between two steps while a scroll button is held.
    static const int kRepeatPeriod = 200;
    // Where the inner list stands while the scroll buttons are hidden.
    static const int kInnerListTop = 8;

protected:
    virtual wxWindow* createScrollUpButton() = 0;
    virtual wxWindow* createScrollDownButton() = 0;

private:
    // The item the steps are counted from, and how far it is scrolled in; false when none fits.
    bool findReference(int& reference, int& offset);
    int rowAt(const wxPoint& point);
    void repairLayout();
    // One pass of scrollToItem; false when the item needs no further step.
    bool stepTowards(int index, bool stepWhenCut);
    int innerBottom() { return m_innerList.GetClientSize().y - 1; }
    wxRect itemRect(int index);
    void setScrollButton(wxWindow*& slot, wxWindow* button, bool fitWidth, bool up);
    void connectButton(wxWindow* button, bool connect);
    bool buttonsShown() const;
    void placeInnerList(const wxPoint& position, const wxSize& size);
    void setButtonState(wxWindow* button, bool enable, wxWindow* other);

    void onWheel(wxMouseEvent& event);
    void onTimer(wxTimerEvent& event);
    void onButtonClicked(wxCommandEvent& event);
    void onButtonDown(wxMouseEvent& event);
    void onButtonUp(wxMouseEvent& event);

    qzVerticalInnerList m_innerList;
    wxWindow* m_upButton;
    wxWindow* m_downButton;
    wxWindow* m_pressedButton;  // held down: the timer repeats its step
    int m_wheelRemainder;
    wxTimer m_scrollTimer;
};
