/*
 * Manages a group of widgets, where membership is a view row linking group and widget at a
 * position. The database rows decide who is a member; view objects come from the core and are
 * brought into line with the rows when views are listed or the group is refreshed. Changes run
 * inside paired beginWrite and endWrite calls that can nest, with handlers keeping the objects in
 * memory in step with a commit or rollback. The desktop group is special: its views come with
 * widget instances, so the ordinary ways of adding and emptying refuse it.
 */
#include "share/qzWidgetGroup.h"

#include "share/qzDataLog.h"
#include "share/qzLibraryCore.h"
#include "share/qzObjectIns.h"
#include "share/qzWidget.h"
#include "share/qzWidgetView.h"

namespace {

struct _qzGroupMasks
{
    int toolbar;
    int operations;
};

// A type without its own case is treated as a user group, so a further system type needs a case
// here to get different masks.
_qzGroupMasks masksOfType(int type)
{
    switch (type) {
    case ESWGT_DESKTOP: return {6, 0x327};
    case ESWGT_FAVORITES: return {5, 0x2DB};
    case ESWGT_RECOMMENDED: return {5, 0x607};
    case ESWGT_TAGS: return {0, 0xC00};
    default: return {5, 0x2DF};  // the user's own groups
    }
}

}  // namespace

qzWidgetGroup::qzWidgetGroup(const std::shared_ptr<qzLibraryCore>& core, int id, int type, const std::string& name,
                             int order)
    : m_core(core), m_id(id), m_type(type), m_name(name), m_order(order)
{
}

qzWidgetGroup::~qzWidgetGroup() = default;

// Leaves the three outputs untouched when the group has no row.
bool qzWidgetGroup::readRow(qzLibraryCore& core, int id, int& type, std::string& name, int& order)
{
    qzLibraryLock lock(core.mutex);
    qzSqlStatement read(core.db, "SELECT type, name, display_order FROM grp WHERE id = ?");
    read.bind(id);
    if (!read.step())
        return false;
    type = read.columnInt(0);
    name = read.columnText(1);
    order = read.columnInt(2);
    return true;
}

int qzWidgetGroup::getDatabaseID()
{
    return m_id;
}

Utf8StringRet qzWidgetGroup::getName()
{
    qzLibraryLock lock(m_core->mutex);
    return m_name;
}

// Changes the name in memory only; save writes it. Null becomes an empty name.
void qzWidgetGroup::setName(const char* name)
{
    if (isReadOnly()) {
        QZ_DATA_LOG("A system group cannot be renamed.");
        return;
    }
    qzLibraryLock lock(m_core->mutex);
    m_name = name ? name : "";
}

int qzWidgetGroup::getDisplayOrder()
{
    qzLibraryLock lock(m_core->mutex);
    return m_order;
}

void qzWidgetGroup::setDisplayOrder(int order)
{
    qzLibraryLock lock(m_core->mutex);
    m_order = order;
}

bool qzWidgetGroup::isRemoved()
{
    qzLibraryLock lock(m_core->mutex);
    return m_removed;
}

// Writes name and order together. The flag has no effect, and system groups can be saved too,
// since their order may change.
bool qzWidgetGroup::save(bool)
{
    if (isRemoved())
        return false;
    return m_core->write("Saving a group", [this] {
        qzSqlStatement update(m_core->db, "UPDATE grp SET name = ?, display_order = ? WHERE id = ?");
        return update.bind(m_name).bind(m_order).bind(m_id).run();
    });
}

// User groups have ids above 0 and system groups do not; whether a group can be deleted or renamed
// follows from this alone.
bool qzWidgetGroup::isUserGroup() { return m_id > 0; }
bool qzWidgetGroup::isDeletable() { return isUserGroup(); }
bool qzWidgetGroup::isReadOnly() { return !isUserGroup(); }
int qzWidgetGroup::getOperationMask() { return masksOfType(m_type).operations; }
int qzWidgetGroup::getViewToolbarMask() { return masksOfType(m_type).toolbar; }
int qzWidgetGroup::getMaxViewCount() { return -1; }

int qzWidgetGroup::getViewCount()
{
    return m_core->countViewsOfGroup(m_id);
}

// Appends to the caller's vector and returns how many were added: with 2 entries already there and
// 3 views found, it returns 3 and the vector holds 5. A row for which the core gives no view
// object is skipped.
int qzWidgetGroup::getViews(qzIViewVector& views)
{
    std::vector<qzWidgetView*> found;
    for (const auto& row : m_core->viewRowsOfGroup(m_id)) {
        qzWidgetView* view = m_core->view(row.first);
        if (!view)
            continue;
        view->takePosition(row.second, false);
        found.push_back(view);
    }
    renumberWhenGapped(found);
    views.insert(views.end(), found.begin(), found.end());
    return static_cast<int>(found.size());
}

// Rewrites the positions as 0, 1, 2 and so on when they differ from the list order, so 0, 2, 3
// becomes 0, 1, 2, and a repeated position is resolved too. Listing is also allowed where writing
// is not, so off the owner thread or without a database the positions stay as they are.
void qzWidgetGroup::renumberWhenGapped(std::vector<qzWidgetView*>& views)
{
    bool gapped = false;
    for (size_t i = 0; i < views.size(); ++i)
        gapped = gapped || views[i]->getPosition() != static_cast<long long>(i);
    if (!gapped || !m_core->isOwnerThread() || !m_core->isDatabaseReady())
        return;
    m_core->beginWrite();
    for (size_t i = 0; i < views.size(); ++i)
        views[i]->storePosition(static_cast<long long>(i));
    m_core->endWrite();
}

// If the widget has several views in the group, the one with the lowest position wins, then the
// lowest id. The mutex block ends before the core is asked for the object.
qzWidgetView* qzWidgetGroup::existingViewOf(int widgetId)
{
    int viewId = 0;
    {
        qzLibraryLock lock(m_core->mutex);
        if (!m_core->isDatabaseReady())
            return nullptr;
        qzSqlStatement find(m_core->db, "SELECT id FROM view WHERE group_id = ? AND widget_id = ?"
                                        " ORDER BY position, id LIMIT 1");
        find.bind(m_id).bind(widgetId);
        if (!find.step())
            return nullptr;
        viewId = find.columnInt(0);
    }
    return m_core->view(viewId);
}

qzIView* qzWidgetGroup::findView(qzWidget* widget)
{
    return widget ? existingViewOf(widget->getDatabaseID()) : nullptr;
}

// The common check before a membership change: the core must allow writing, the group must exist
// and not be the desktop, and the widget must be a live one with a stored row. A null widget is
// refused by the last line, without a log entry.
bool qzWidgetGroup::mayChangeMembers(const char* operation, qzWidget* widget)
{
    if (!m_core->mayWrite(operation))
        return false;
    if (isRemoved() || isDesktop()) {
        QZ_DATA_LOG(std::string(operation) + " was refused: the group was removed, or is the desktop, whose"
                                             " members come with their instances.");
        return false;
    }
    if (widget && (widget->getDatabaseID() <= 0 || widget->isSnapshot() || widget->isDeleted())) {
        QZ_DATA_LOG(std::string(operation) + " was refused: the widget is not a saved library widget.");
        return false;
    }
    return widget != nullptr;
}

// Does not check membership rules itself, which is what lets createShownInstance add desktop views
// through it. Returns null when the row or its commit fails.
qzWidgetView* qzWidgetGroup::insertView(int widgetId, int instanceId, long long position)
{
    if (!m_core->mayWrite("Adding a view"))
        return nullptr;
    m_core->beginWrite();
    int id = 0;
    {
        qzLibraryLock lock(m_core->mutex);
        qzSqlStatement insert(m_core->db, "INSERT INTO view(group_id, widget_id, instance_id, position)"
                                          " VALUES(?, ?, ?, ?)");
        insert.bind(m_id).bind(widgetId);
        // A view without an instance stores NULL, not 0. Both branches fill the third placeholder,
        // so the position bound next is the fourth.
        if (instanceId > 0)
            insert.bind(instanceId);
        else
            insert.bindNull();
        if (insert.bind(position).run())
            id = static_cast<int>(m_core->db.lastInsertId());
    }
    qzWidgetView* view = id > 0 ? m_core->adoptViewRow(id, m_id, widgetId, instanceId, position) : nullptr;
    if (view) {
        // The handler's reference keeps the view object alive until it can be invalidated, should
        // an enclosing write fail after this method has returned.
        AutoCleanComInterface<qzWidgetView> held(view, true);
        m_core->whenRolledBack([held] { held->invalidate(); });
    }
    // endWrite comes first, so it runs even without a view. If the commit fails, the adopted
    // object has no row behind it and is invalidated and released.
    if (!m_core->endWrite(view != nullptr) && view) {
        view->invalidate();
        view->Release();
        view = nullptr;
    }
    if (!view)
        QZ_DATA_LOG("A view of widget " + std::to_string(widgetId) + " could not be added to group " +
                    std::to_string(m_id) + ".");
    return view;
}

// Adding a member again returns its present view, so no second row arises. A new view goes to the
// position equal to the count: with views at 0, 1 and 2 it gets 3.
qzIView* qzWidgetGroup::addWidget(qzWidget* widget)
{
    if (!mayChangeMembers("Adding a widget to a group", widget))
        return nullptr;
    if (qzWidgetView* existing = existingViewOf(widget->getDatabaseID()))
        return existing;
    return insertView(widget->getDatabaseID(), 0, getViewCount());
}

bool qzWidgetGroup::appendWidget(AutoCleanComInterface<qzIView>& view, qzWidget* widget)
{
    view.attach(addWidget(widget));
    return view != nullptr;
}

// A widget already in the group is moved to the index instead of being added twice.
bool qzWidgetGroup::insertWidget(qzWidget* widget, int index)
{
    if (!mayChangeMembers("Inserting a widget into a group", widget))
        return false;
    AutoCleanComInterface<qzWidgetView> view(existingViewOf(widget->getDatabaseID()));
    if (view)
        return view->storePosition(index);
    view.attach(insertView(widget->getDatabaseID(), 0, index));
    return view != nullptr;
}

// Drops the views and, if asked, passes the former members on for deletion. It opens its own
// write, which remove nests in a larger one.
bool qzWidgetGroup::deleteViewsAndMembers(bool deleteUnusedMembers)
{
    m_core->beginWrite();
    bool ok;
    {
        qzLibraryLock lock(m_core->mutex);
        std::vector<int> members;
        {
            // The members must be collected before the views are deleted, as afterwards nothing
            // links them to the group. The inner block ends the read statement before the delete.
            qzSqlStatement read(m_core->db, "SELECT DISTINCT widget_id FROM view WHERE group_id = ?");
            read.bind(m_id);
            while (read.step())
                members.push_back(read.columnInt(0));
        }
        qzSqlStatement drop(m_core->db, "DELETE FROM view WHERE group_id = ?");
        ok = drop.bind(m_id).run();
        int groupId = m_id;
        std::shared_ptr<qzLibraryCore> core = m_core;
        if (ok)
            m_core->whenCommitted([core, groupId] {
                core->invalidateViewsWhere([groupId](qzWidgetView* view) { return view->groupId() == groupId; });
            });
        // Runs after the group's own views are dropped, so that they no longer count as a use of
        // the widget.
        if (ok && deleteUnusedMembers)
            m_core->deleteWidgetsIfUnused(members);
    }
    return m_core->endWrite(ok) && ok;
}

bool qzWidgetGroup::removeAll(bool deleteUnusedMembers)
{
    if (!m_core->mayWrite("Emptying a group"))
        return false;
    if (isDesktop()) {
        QZ_DATA_LOG("The desktop group is not emptied: its views belong to instances.");
        return false;
    }
    return deleteViewsAndMembers(deleteUnusedMembers);
}

// Without withMembers a group that still has views is refused, so the member deletion below then
// finds nothing to delete.
bool qzWidgetGroup::remove(bool withMembers)
{
    if (!m_core->mayWrite("Deleting a group"))
        return false;
    if (!isDeletable() || isRemoved()) {
        QZ_DATA_LOG("Only a user group that still exists can be deleted.");
        return false;
    }
    if (!withMembers && getViewCount() > 0) {
        QZ_DATA_LOG("Group " + std::to_string(m_id) + " still has widgets and is not deleted.");
        return false;
    }
    // This outer write joins the views, the members and the group row, so they go together or not
    // at all.
    m_core->beginWrite();
    bool ok = deleteViewsAndMembers(true);
    {
        qzLibraryLock lock(m_core->mutex);
        qzSqlStatement drop(m_core->db, "DELETE FROM grp WHERE id = ?");
        ok = drop.bind(m_id).run() && ok;
    }
    if (!m_core->endWrite(ok) || !ok)
        return false;
    // Releasing the reference held by the core's map could destroy this group in the middle of the
    // method. The holder is declared before the lock, so the mutex is released before the last
    // reference can go.
    AutoCleanComInterface<qzWidgetGroup> self(this, true);
    qzLibraryLock lock(m_core->mutex);
    m_removed = true;
    auto found = m_core->groups.find(m_id);
    // The entry is removed only if it is this very object, not another one stored under the same
    // id.
    if (found != m_core->groups.end() && found->second == this) {
        m_core->groups.erase(found);
        Release();
    }
    return true;
}

// Unsaved changes to name and order are replaced by the stored values. The type is read but not
// taken over.
bool qzWidgetGroup::reload()
{
    int type = 0, order = 0;
    std::string name;
    if (isRemoved() || !readRow(*m_core, m_id, type, name, order))
        return false;
    {
        qzLibraryLock lock(m_core->mutex);
        m_name = name;
        m_order = order;
    }
    return refresh();
}

// Updates the loaded views from the rows but creates no objects for new rows; getViews does that.
// With views 4, 5 and 6 loaded and rows 4 and 6 left, 5 is invalidated.
bool qzWidgetGroup::refresh()
{
    if (isRemoved() || !m_core->isDatabaseReady())
        return false;
    std::map<int, long long> rows;
    int groupId = m_id;
    {
        qzLibraryLock lock(m_core->mutex);
        qzSqlStatement read(m_core->db, "SELECT id, position FROM view WHERE group_id = ?");
        read.bind(m_id);
        while (read.step())
            rows[read.columnInt(0)] = read.columnInt64(1);
        for (auto& entry : m_core->views) {
            auto row = rows.find(entry.first);
            if (row != rows.end())
                entry.second->takePosition(row->second, true);
        }
    }
    m_core->invalidateViewsWhere([groupId, &rows](qzWidgetView* view) {
        return view->groupId() == groupId && rows.count(view->getDatabaseID()) == 0;
    });
    return true;
}

// Returns 0 when no member has this server id; with several, the first by position wins.
int qzWidgetGroup::findWidgetIDByServerID(unsigned serverId)
{
    const int groupId = m_id;
    // Takes the database as a parameter and captures plain values, so the same query can run on
    // the core's connection or on the one lookUpElsewhere supplies for other threads.
    auto find = [groupId, serverId](qzDatabase& db) {
        qzSqlStatement find(db, "SELECT w.id FROM view v JOIN widget w ON w.id = v.widget_id"
                                " WHERE v.group_id = ? AND w.server_id = ? ORDER BY v.position LIMIT 1");
        find.bind(groupId).bind(serverId);
        return find.step() ? find.columnInt(0) : 0;
    };
    if (!m_core->isOwnerThread())
        return m_core->lookUpElsewhere(find, 0);
    qzLibraryLock lock(m_core->mutex);
    return m_core->isDatabaseReady() ? find(m_core->db) : 0;
}
