#pragma once
// A group of widgets: the four system groups and the user's own. One object per group; compare by pointer.
#include "share/AutoCleanComInterface.h"
#include "share/Utf8StringRet.h"
#include "share/qzIViewVector.h"

class qzWidget;
class qzIView;

class qzIGroup
{
public:
    virtual long AddRef() = 0;
    virtual long Release() = 0;

    // User groups >= 1; favourites -1, tags -2, recommended -3, desktop -4.
    virtual int getDatabaseID() = 0;
    virtual Utf8StringRet getName() = 0;
    virtual void setName(const char* name) = 0;
    virtual int getDisplayOrder() = 0;
    virtual void setDisplayOrder(int order) = 0;
    // Writes name and display order.
    virtual bool save(bool notify) = 0;

    virtual bool isUserGroup() = 0;
    virtual bool isDeletable() = 0;
    virtual bool isReadOnly() = 0;
    virtual int getOperationMask() = 0;
    virtual int getViewToolbarMask() = 0;
    // -1: no limit. Full when the count reaches the limit.
    virtual int getMaxViewCount() = 0;
    virtual int getViewCount() = 0;

    // By position, numbered 0..n-1, one reference each; the desktop lists shown instances only.
    virtual int getViews(qzIViewVector& views) = 0;
    // The first view of the widget, one reference, or null.
    virtual qzIView* findView(qzWidget* widget) = 0;
    // A new view at the end (one reference); in a group other than the desktop an existing view is returned.
    virtual qzIView* addWidget(qzWidget* widget) = 0;
    virtual bool appendWidget(AutoCleanComInterface<qzIView>& view, qzWidget* widget) = 0;
    // At the given position; nobody else is renumbered.
    virtual bool insertWidget(qzWidget* widget, int index) = 0;
    // Every view out; true also deletes members no longer in any group and without instances.
    virtual bool removeAll(bool deleteUnusedMembers) = 0;
    // Deletes a user group; false refuses one that still has views.
    virtual bool remove(bool withMembers) = 0;
    // Row and membership / membership only.
    virtual bool reload() = 0;
    virtual bool refresh() = 0;
    // The library id of the member with that server id, or 0. Safe on any thread.
    virtual int findWidgetIDByServerID(unsigned serverId) = 0;

protected:
    virtual ~qzIGroup() {}
};
