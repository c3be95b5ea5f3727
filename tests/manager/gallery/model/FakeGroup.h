/*
 * Answers the group interface from public fields, so a test sets a limit or flag directly and
 * reads back what the code under test changed. Saving writes nothing out: it counts the call and
 * copies the current order, which separates an order that was merely set from one that was saved.
 * Removal just raises a flag, and no views are held, so the view count is whatever number the test
 * assigns.
 */
#pragma once
// A widget group in memory for the gallery tests: name, order, limits and counts as the test sets them.
#include "share/qzIGroup.h"
#include <string>

class FakeGroup : public qzIGroup
{
public:
    FakeGroup(int id, const std::string& name, int order = 0) : id(id), name(name), order(order) {}

    long AddRef() override { return ++refs; }
    // Reaching zero deletes nothing: the test owns the object and can still read the count
    // afterwards.
    long Release() override { return --refs; }
    int getDatabaseID() override { return id; }
    Utf8StringRet getName() override { return Utf8StringRet(name); }
    // A null text becomes an empty name, since assigning a null pointer to std::string is
    // undefined.
    void setName(const char* text) override { name = text ? text : ""; }
    int getDisplayOrder() override { return order; }
    void setDisplayOrder(int value) override { order = value; }
    bool save(bool) override
    {
        ++saves;
        savedOrder = order;
        return true;
    }
    bool isUserGroup() override { return deletable; }
    bool isDeletable() override { return deletable; }
    bool isReadOnly() override { return readOnly; }
    int getOperationMask() override { return 0; }
    int getViewToolbarMask() override { return 0; }
    int getMaxViewCount() override { return maxViews; }
    int getViewCount() override { return views; }
    int getViews(qzIViewVector&) override { return 0; }
    qzIView* findView(qzWidget*) override { return nullptr; }
    qzIView* addWidget(qzWidget*) override { return nullptr; }
    bool appendWidget(AutoCleanComInterface<qzIView>&, qzWidget*) override { return false; }
    bool insertWidget(qzWidget*, int) override { return false; }
    bool removeAll(bool) override { return true; }
    bool remove(bool) override
    {
        removed = true;
        return true;
    }
    bool reload() override { return true; }
    bool refresh() override { return true; }
    int findWidgetIDByServerID(unsigned) override { return 0; }

    int id;
    std::string name;
    int order;
    long refs = 1;
    int saves = 0;
    // Stays -1 until the first save, so a saved order of 0 can be told from no save.
    int savedOrder = -1;
    int maxViews = -1;
    int views = 0;
    bool deletable = true;
    bool readOnly = false;
    bool removed = false;
};
