#pragma once
// A row of the navigation menu that stands for one widget group. It owns the pages whose tiles
// show the group's views, and keeps them in step as views come and go and widgets change.
#include "manager/gallery/model/qzIDnDViewMenuItem.h"
#include "manager/gallery/model/qzINavMenuItemMemoryCleanup.h"
#include "manager/gallery/model/qzIToggleGrpButtonClickAction.h"
#include "share/AutoCleanComInterface.h"
#include "toolkit/qzIGrpItem.h"
#include "toolkit/qzISelectedLayoutListItem.h"
#include <wx/gdicmn.h>
#include <vector>

class qzIGroup;
class qzIPageItemView;
class qzIPageView;
class qzIView;
class qzIWidget;
struct qzMargins;

class qzINavMenuItem : public qzIToggleGrpButtonClickAction,
                       public qzISelectedLayoutListItem,
                       public qzIGrpItem,
                       public qzINavMenuItemMemoryCleanup,
                       public qzIDnDViewMenuItem
{
public:
    // qzIGrpItem::getGroup gives the plain pointer.
    using qzIGrpItem::getGroup;
    // The group with a new reference.
    virtual AutoCleanComInterface<qzIGroup>& getGroup(AutoCleanComInterface<qzIGroup>& out) = 0;
    // Shows the rename box over the row.
    virtual void beginRename() = 0;

    // addView and insertView take over the caller's reference in every case.
    virtual bool addView(qzIView* view) = 0;
    virtual bool insertView(qzIView* view, int position) = 0;
    // positions null or shorter than views: -1 (the end) for the rest.
    virtual bool insertViews(std::vector<qzIView*>& views, std::vector<int>* positions) = 0;
    // Sorts views by position and removes them from the highest down; no references are taken.
    virtual bool removeViews(std::vector<qzIView*>& views) = 0;
    virtual bool removeView(qzIView* view) = 0;
    // The first tile of the widget outside a desktop instance.
    virtual bool removeWidget(qzIWidget* widget) = 0;
    virtual bool removePage(qzIPageView* page) = 0;
    virtual bool removePageAt(int index) = 0;
    // Appends the views of the tiles whose selection equals selected and that pass the browser's
    // match (unless ignoreMatch), one reference each, sorted by position.
    virtual void collectViews(std::vector<qzIView*>& out, bool selected, bool ignoreMatch) = 0;
    // The library changed the widget; previous is its state before (no reference passes).
    virtual bool onWidgetChanged(qzIWidget* widget, qzIWidget* previous) = 0;

    virtual int pageCount() = 0;
    // index -1 is the last; null for -2, past the end, or without pages.
    virtual qzIPageView* pageAt(int index) = 0;
    virtual int viewCount() = 0;
    // index -1 is the last; null for -2, past the end, or without tiles.
    virtual qzIPageItemView* viewAt(int index) = 0;
    // Between these, shifted positions are written once, at the end.
    virtual void beginUpdate() = 0;
    virtual bool endUpdate(bool inTransaction) = 0;
    // Every tile's view in tile order, without references.
    virtual void collectAllViews(std::vector<qzIView*>& out) = 0;
    // Margins the browser gives its page row while this row is active.
    virtual const qzMargins& getPageLayout() = 0;
    // The size of the tile the view would get.
    virtual wxSize& getItemViewSize(wxSize& out, qzIView* view) = 0;
    // Rows fed by the server fetch their list again; force ignores the age of the last fetch.
    virtual void reloadFromServer(bool force) = 0;
};
