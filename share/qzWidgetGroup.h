/*
 * Declares the in-memory object for one group row. Users of the qzIGroup interface read and change
 * the name, order and member views through the overrides, while the library side reads rows and
 * inserts views through the members under its own heading. The object shares ownership of the
 * library core and holds its own copies of id, type, name and order. The setters are separate from
 * save, and a flag on the object records removal.
 */
#pragma once
// One group row: a system group (ids -1..-4) or one of the user's (ids >= 1).
#include "share/qzIGroup.h"
#include "share/qzRefCounted.h"
#include <memory>
#include <string>

class qzLibraryCore;
class qzWidgetView;

class qzWidgetGroup : public qzRefCounted<qzWidgetGroup, qzIGroup>
{
public:
    static const int DesktopGroupId = -4;
    // Type 4 gives -4, which is DesktopGroupId. Negating the type keeps system ids clear of the
    // user's, which start at 1.
    static int idOfSystemType(int type) { return -type; }

    qzWidgetGroup(const std::shared_ptr<qzLibraryCore>& core, int id, int type, const std::string& name, int order);

    int getDatabaseID() override;
    Utf8StringRet getName() override;
    void setName(const char* name) override;
    int getDisplayOrder() override;
    void setDisplayOrder(int order) override;
    bool save(bool notify) override;
    bool isUserGroup() override;
    bool isDeletable() override;
    bool isReadOnly() override;
    int getOperationMask() override;
    int getViewToolbarMask() override;
    int getMaxViewCount() override;
    int getViewCount() override;
    int getViews(qzIViewVector& views) override;
    qzIView* findView(qzWidget* widget) override;
    qzIView* addWidget(qzWidget* widget) override;
    bool appendWidget(AutoCleanComInterface<qzIView>& view, qzWidget* widget) override;
    bool insertWidget(qzWidget* widget, int index) override;
    bool removeAll(bool deleteUnusedMembers) override;
    bool remove(bool withMembers) override;
    bool reload() override;
    bool refresh() override;
    int findWidgetIDByServerID(unsigned serverId) override;

    // Library side.
    static bool readRow(qzLibraryCore& core, int id, int& type, std::string& name, int& order);
    bool isDesktop() const { return m_id == DesktopGroupId; }
    bool isRemoved();
    // A new view row for the widget (and instance, for the desktop); one reference, or null.
    qzWidgetView* insertView(int widgetId, int instanceId, long long position);

private:
    friend class qzRefCounted<qzWidgetGroup, qzIGroup>;
    // Private, so outside code can neither delete a group nor put one on the stack; the befriended
    // reference-counting base ends it.
    ~qzWidgetGroup() override;
    bool mayChangeMembers(const char* operation, qzWidget* widget);
    void renumberWhenGapped(std::vector<qzWidgetView*>& views);
    qzWidgetView* existingViewOf(int widgetId);
    bool deleteViewsAndMembers(bool deleteUnusedMembers);

    std::shared_ptr<qzLibraryCore> m_core;
    int m_id;
    int m_type;
    std::string m_name;
    int m_order;
    bool m_removed = false;
};
