#pragma once
// The manager's main window: the navigation menu on the left, the paged widget browser with its
// touch pad, pager and action bar, the caption and the search box. It holds no widget data of its
// own; library changes reported to it go to the menu's items.
#include "share/ScopeAutoCleanup.h"
#include "toolkit/qzBmpBlendWindow.h"

class qzIBrowserControlBtOption;
class qzIBrowserPageControl;
class qzIManagerBrowser;
class qzINavMenu;
class qzIView;
class qzIWidget;
class qzManagerCaption;
class qzPaintActionEvent;

class qzManagerWindow : public qzBmpBlendWindow
{
public:
    // Builds the window hidden; its creator shows it.
    qzManagerWindow();
    // Tells the application object first.
    ~qzManagerWindow() override;

    // A view was added to its group. Takes over the caller's reference for the call; each item
    // showing the group gets a reference of its own.
    void onViewAdded(qzIView* view);
    void onViewInserted(qzIView* view, int position);
    // Every item showing the view's group, or every item when the view has no group; no reference taken.
    void onViewRemoved(RawPtr<qzIView> view);
    // Both passed unchanged to every item; other is the widget's state before the change.
    void onWidgetChanged(RawPtr<qzIWidget> widget, RawPtr<qzIWidget> other);

    // Each null while the part does not exist.
    qzINavMenu* getNavMenu();
    qzIManagerBrowser* getBrowser();
    qzManagerCaption* getCaption();
    qzIBrowserPageControl* getPageControl();
    qzIBrowserControlBtOption* getActionBar();

    // Hiding clears a search match in force first.
    void showSearchControls(bool show);
    // Drops the browser's match and empties the search box.
    void clearSearch();

    // Stops the timers and the screen-paint timer before the base destroys the window.
    bool Destroy() override;
    // Drops the minimise button's hover or pressed look.
    void onRestore(bool restored) override;
    virtual void onPaintAction(qzPaintActionEvent& event);
};
