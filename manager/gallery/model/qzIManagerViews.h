#pragma once
// What the application object tells the open manager window about the library's views and widgets, and
// asks of it: the main window through ManagerWindowViews, a recorder in the tests.
#include "share/ScopeAutoCleanup.h"

class qzIView;
class qzIWidget;

class qzIManagerViews
{
public:
    // Takes over the caller's reference.
    virtual void onViewAdded(qzIView* view) = 0;
    // Takes over the caller's reference.
    virtual void onViewInserted(qzIView* view, int position) = 0;
    virtual void onViewRemoved(RawPtr<qzIView> view) = 0;
    virtual void onWidgetChanged(RawPtr<qzIWidget> widget, RawPtr<qzIWidget> previous) = 0;
    // The browser scrolls: what would change its pages waits.
    virtual bool isBrowserBusy() = 0;

protected:
    ~qzIManagerViews() = default;
};
