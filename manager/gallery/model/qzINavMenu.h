#pragma once
// The navigation menu: one row per widget group, plus the menu toolbar row below the active one.
#include "manager/gallery/model/qzINavMenuMemCleanup.h"
#include <vector>

class qzINavMenuItem;
class qzITransObject;
class wxWindow;

class qzINavMenu : public qzINavMenuMemCleanup
{
public:
    // row -1 appends; a row at the toolbar's goes after it. Returns the row inserted.
    virtual int insertItem(qzINavMenuItem* item, int row, bool delayPaint) = 0;
    // row -1 is the last. Takes the row out without destroying its item; null for the toolbar row.
    virtual qzINavMenuItem* removeItem(int row, bool delayPaint) = 0;
    // Deactivates the active item and moves the group rows out, hidden.
    virtual bool takeItems(std::vector<qzINavMenuItem*>& out) = 0;
    // Null for the toolbar row and past the end.
    virtual qzINavMenuItem* itemAt(int row) = 0;
    // Rows, the toolbar row included.
    virtual int count() = 0;
    // Trans parent and parent window of new rows.
    virtual qzITransObject* getListTransObject() = 0;
    virtual wxWindow* getListWindow() = 0;
    // -2 when no row is active.
    virtual int getActiveIndex() = 0;
    // row -1 is the last; immediate: handled before the call returns, else posted.
    virtual void activateItem(int row, bool immediate) = 0;
    // Puts item in the row after `after` and activates it; false when either is not in the menu.
    virtual bool moveItem(qzINavMenuItem* item, qzINavMenuItem* after) = 0;
    // -1 when the item is not in the menu. Compares addresses only: never calls into item.
    virtual int indexOf(qzINavMenuItem* item) = 0;
};
