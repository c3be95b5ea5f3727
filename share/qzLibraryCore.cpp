/*
 * Loads database rows into id-keyed maps on demand, so that callers share one reference-counted
 * object per row, and runs library changes inside nested transactions. A change passed to write
 * runs under the library lock between beginWrite and endWrite. While a transaction is open,
 * follow-up work for memory and commands for other processes only collect in lists. When its
 * outermost level closes, the commit or the rollback actions run first, then the queued commands
 * are sent. Methods call each other with the lock already held, so the mutex must let the same
 * thread lock it again.
 */
#include "share/qzLibraryCore.h"

#include "share/GlobalPath.h"
#include "share/Utf8StringRet.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzDataLog.h"
#include "share/qzObjectIns.h"
#include "share/qzSharedMemory.h"
#include "share/qzWidget.h"
#include "share/qzWidgetGroup.h"
#include "share/qzWidgetView.h"

#include <algorithm>

namespace {

// The cached object of that row with one more reference for the caller, or null.
template <class T>
T* addRefCached(const std::map<int, T*>& cache, int id)
{
    // The added reference belongs to the caller, who must Release it; the map's own reference
    // stays untouched.
    auto found = cache.find(id);
    if (found == cache.end())
        return nullptr;
    found->second->AddRef();
    return found->second;
}

}  // namespace

// The constructing thread becomes the owner, so the core has to be created on the thread that will
// later make the changes.
qzLibraryCore::qzLibraryCore() : ownerThread(GetCurrentThreadId())
{
}

qzLibraryCore::~qzLibraryCore()
{
    clearMaps();
}

bool qzLibraryCore::mayWrite(const char* operation)
{
    if (!isOwnerThread()) {
        QZ_DATA_LOG(std::string(operation) + " was refused: library changes are made on the GUI thread only.");
        return false;
    }
    if (!isDatabaseReady()) {
        QZ_DATA_LOG(std::string(operation) + " failed: the library database is not open.");
        return false;
    }
    return true;
}

// Returns null for an id of 0 or less, a closed database, a missing row or a kind that
// createOfKind does not know. The new object's first reference goes to the caller and adoptWidget
// adds a second one for the map.
qzWidget* qzLibraryCore::widget(int id)
{
    qzLibraryLock lock(mutex);
    if (qzWidget* cached = addRefCached(widgets, id))
        return cached;
    _qzWidgetRecord row;
    if (id <= 0 || !isDatabaseReady() || !qzWidget::readRow(*this, id, row))
        return nullptr;
    qzWidget* created = qzWidget::createOfKind(shared_from_this(), row.kind);
    if (!created)
        return nullptr;
    created->takeRecord(row, true);
    adoptWidget(created);
    return created;
}

qzObjectIns* qzLibraryCore::instance(int id)
{
    qzLibraryLock lock(mutex);
    if (qzObjectIns* cached = addRefCached(instances, id))
        return cached;
    _qzObjectInsRecord row;
    // Whoever loads an instance asks for its widget next: reading both at once halves the file locking.
    AutoCleanComInterface<qzWidget> ownWidget;
    // readRow is handed this callback so that the widget is loaded and cached during the
    // instance's own read. ownWidget holds the extra reference until this method returns.
    auto readWidget = [&](const _qzObjectInsRecord& read) {
        ownWidget = AutoCleanComInterface<qzWidget>(widget(read.widgetId));
    };
    if (id <= 0 || !isDatabaseReady() || !qzObjectIns::readRow(*this, id, row, readWidget))
        return nullptr;
    qzObjectIns* created = new qzObjectIns(shared_from_this(), row);
    adoptInstance(created);
    return created;
}

qzWidgetGroup* qzLibraryCore::group(int id)
{
    qzLibraryLock lock(mutex);
    if (qzWidgetGroup* cached = addRefCached(groups, id))
        return cached;
    int type = 0, order = 0;
    std::string name;
    if (!isDatabaseReady() || !qzWidgetGroup::readRow(*this, id, type, name, order))
        return nullptr;
    qzWidgetGroup* created = new qzWidgetGroup(shared_from_this(), id, type, name, order);
    created->AddRef();
    groups[id] = created;
    return created;
}

qzWidgetView* qzLibraryCore::view(int id)
{
    qzLibraryLock lock(mutex);
    if (qzWidgetView* cached = addRefCached(views, id))
        return cached;
    if (!isDatabaseReady())
        return nullptr;
    qzSqlStatement read(db, "SELECT group_id, widget_id, instance_id, position FROM view WHERE id = ?");
    read.bind(id);
    if (!read.step())
        return nullptr;
    // A null instance_id becomes 0, which adoptViewRow takes as a view without an instance.
    int instanceId = read.isNull(2) ? 0 : read.columnInt(2);
    return adoptViewRow(id, read.columnInt(0), read.columnInt(1), instanceId, read.columnInt64(3));
}

// Builds the view only when its group, its widget and, for an instanceId above 0, its instance can
// be loaded; otherwise nothing is cached and the result is null. The id must not be in the map
// yet, because the assignment would replace an older pointer without releasing it.
qzWidgetView* qzLibraryCore::adoptViewRow(int id, int groupId, int widgetId, int instanceId, long long position)
{
    qzLibraryLock lock(mutex);
    AutoCleanComInterface<qzWidgetGroup> owner(group(groupId));
    AutoCleanComInterface<qzWidget> member(widget(widgetId));
    AutoCleanComInterface<qzObjectIns> placed(instanceId > 0 ? instance(instanceId) : nullptr);
    if (!owner || !member || (instanceId > 0 && !placed))
        return nullptr;
    qzWidgetView* created = new qzWidgetView(shared_from_this(), id, owner, member, placed, position);
    created->AddRef();
    views[id] = created;
    return created;
}

// Adds the map's reference; the caller keeps its own. The object needs its final database id
// before this call, since that id is the key, and no other object may be cached under it.
void qzLibraryCore::adoptWidget(qzWidget* object)
{
    qzLibraryLock lock(mutex);
    object->AddRef();
    widgets[object->getDatabaseID()] = object;
}

void qzLibraryCore::adoptInstance(qzObjectIns* object)
{
    qzLibraryLock lock(mutex);
    object->AddRef();
    instances[object->getDatabaseID()] = object;
}

template <class Map> void qzLibraryCore::forget(Map& map, int id)
{
    qzLibraryLock lock(mutex);
    auto found = map.find(id);
    if (found == map.end())
        return;
    // The entry leaves the map before Release, which may destroy the object, so the map never
    // holds a dead pointer. Holders of other references keep a usable object, but the next search
    // loads a new one. An id that is not cached is ignored.
    auto object = found->second;
    map.erase(found);
    object->Release();
}

void qzLibraryCore::forgetInstance(int id)
{
    forget(instances, id);
}

void qzLibraryCore::forgetView(int id)
{
    forget(views, id);
}

void qzLibraryCore::forgetWidget(int id)
{
    forget(widgets, id);
}

void qzLibraryCore::forgetGroup(int id)
{
    forget(groups, id);
}

bool qzLibraryCore::beginWrite()
{
    qzLibraryLock lock(mutex);
    // Only the outermost level marks the queue length. Commands added beyond this mark belong to
    // the transaction's time and are cut off if it fails.
    if (db.depth() == 0)
        m_pendingBeforeTransaction = m_pending.size();
    return db.begin();
}

// Every beginWrite needs one endWrite. A false changeSucceeded marks the transaction for rollback,
// even when it comes from an inner level.
bool qzLibraryCore::endWrite(bool changeSucceeded)
{
    bool committed;
    {
        qzLibraryLock lock(mutex);
        if (!changeSucceeded)
            db.abandon();
        if (db.depth() == 0)
            return db.commit();  // a stray end: logged, and no transaction of ours ended
        committed = db.commit();
        // An inner level stops here: going from depth 2 to 1 runs no actions and sends nothing,
        // going from 1 to 0 does both, after the lock of this block is released.
        if (db.depth() > 0)
            return committed;
    }
    endTransactionInMemory(committed);
    flushCommands();
    return committed;
}

void qzLibraryCore::endTransactionInMemory(bool committed)
{
    std::vector<std::function<void()>> actions;
    {
        qzLibraryLock lock(mutex);
        if (committed) {
            actions.swap(m_onCommit);
        } else {
            actions.swap(m_onRollback);
            // Undo steps run newest first. If one step changed a value from 1 to 2 and the next
            // from 2 to 3, the undo restores 2 and then 1; in the other order it would end at 2.
            std::reverse(actions.begin(), actions.end());
            // Peers are not told of changes that never reached the file.
            if (m_pending.size() > m_pendingBeforeTransaction)
                m_pending.resize(m_pendingBeforeTransaction);
        }
        // The swap empties only the list that is about to run; the other one must go too, or its
        // actions would fire after a later transaction.
        m_onCommit.clear();
        m_onRollback.clear();
    }
    for (const std::function<void()>& action : actions)
        action();
}

// Outside a transaction the action runs at once, in the calling thread and after this method's
// lock is released.
void qzLibraryCore::whenCommitted(const std::function<void()>& action)
{
    {
        qzLibraryLock lock(mutex);
        if (db.depth() > 0) {
            m_onCommit.push_back(action);
            return;
        }
    }
    action();
}

// Outside a transaction the undo step is dropped, since no rollback can follow.
void qzLibraryCore::whenRolledBack(const std::function<void()>& undo)
{
    qzLibraryLock lock(mutex);
    if (db.depth() > 0)
        m_onRollback.push_back(undo);
}

// True needs both a successful change and a successful end of this level. Inside an open bracket
// that is not final: a later failure can still roll everything back, so memory updates belong in
// whenCommitted or need a whenRolledBack step.
bool qzLibraryCore::write(const char* operation, const std::function<bool()>& change)
{
    if (!mayWrite(operation))
        return false;
    if (!beginWrite()) {
        // A failed beginWrite is still paired with an endWrite, so that a level it may have
        // counted does not stay open.
        endWrite();
        QZ_DATA_LOG(std::string(operation) + " failed: the library is locked by another program.");
        return false;
    }
    bool ok;
    {
        qzLibraryLock lock(mutex);
        ok = change();
    }
    bool committed = endWrite(ok);
    if (!ok)
        QZ_DATA_LOG(std::string(operation) + " failed: " + db.lastError());
    return committed && ok;
}

void qzLibraryCore::queueCommand(int kind, int number, EnumCommandTarget target)
{
    qzLibraryLock lock(mutex);
    m_pending.push_back({kind, number, target, GetTickCount()});
}

// Sends nothing inside a transaction or on another thread; the commands then stay queued for a
// later call. The queue is swapped out under the lock and sent without it, so commands queued
// meanwhile land in the emptied m_pending.
void qzLibraryCore::flushCommands()
{
    std::vector<_qzPendingCommand> waiting;
    {
        qzLibraryLock lock(mutex);
        if (db.depth() > 0 || !isOwnerThread())
            return;
        waiting.swap(m_pending);
    }
    std::vector<_qzPendingCommand> kept;
    for (const _qzPendingCommand& command : waiting) {
        if (sendCommand(command))
            continue;
        // Only commands for the desktop are retried, and only by the next flush; no timer is
        // started here. The age counts from queueCommand, not from the first attempt.
        if (command.target == ECT_DESKTOP && GetTickCount() - command.queuedTick < DesktopOutboxWaitMs)
            kept.push_back(command);
        else if (command.target == ECT_DESKTOP)
            QZ_DATA_LOG("Command " + std::to_string(command.kind) + " for " + std::to_string(command.number) +
                        " was dropped: the desktop program did not connect within 30 seconds.");
    }
    qzLibraryLock lock(mutex);
    // Kept commands go in front of those queued during sending, which preserves their order.
    m_pending.insert(m_pending.begin(), kept.begin(), kept.end());
}

namespace {

bool sendOne(qzCmdMsgDuplexChannel* channel, int kind, int number)
{
    if (!channel || !channel->isConnected())
        return false;
    return qzSendCmdMsg(channel, static_cast<EnumQZCmdMsg>(kind), number, false);
}

}  // namespace

// False means not delivered, and only a desktop command can return it. The desktop is reached
// through the first fixed channel.
bool qzLibraryCore::sendCommand(const _qzPendingCommand& command)
{
    if (command.target == ECT_DESKTOP)
        return sendOne(fixedChannels.empty() ? nullptr : fixedChannels[0], command.kind, command.number);
    sendToPeers(command.kind, command.number);
    return true;  // peers that are not connected have nothing cached to refresh
}

bool qzLibraryCore::sendToPeers(int kind, int number)
{
    std::vector<qzCmdMsgDuplexChannel*> targets;
    {
        qzLibraryLock lock(mutex);
        targets = fixedChannels;
        targets.insert(targets.end(), createdChannels.begin(), createdChannels.end());
    }
    bool any = false;
    for (qzCmdMsgDuplexChannel* channel : targets)
        if (channel && channel != dispatchingChannel)
            any = sendOne(channel, kind, number) || any;
    return any;
}

// Runs read on a second connection, so a lookup does not hold the library lock while it works. The
// path is copied under that lock, which is released before m_lookupMutex is taken. The connection
// opens on first use and is kept until closeLookups; missing is returned when either database is
// unavailable.
int qzLibraryCore::lookUpElsewhere(const std::function<int(qzDatabase&)>& read, int missing)
{
    std::wstring path;
    {
        qzLibraryLock lock(mutex);
        if (!isDatabaseReady())
            return missing;
        path = db.path();
    }
    std::lock_guard<std::mutex> lock(m_lookupMutex);
    if (!m_lookupDb.isOpen() && !m_lookupDb.openForLookups(path))
        return missing;
    return read(m_lookupDb);
}

void qzLibraryCore::closeLookups()
{
    std::lock_guard<std::mutex> lock(m_lookupMutex);
    m_lookupDb.close();
}

int qzLibraryCore::readSetting(const char* key, int missing)
{
    // The value is cut to int, so settings that can exceed its range need readSetting64.
    return static_cast<int>(readSetting64(key, missing));
}

long long qzLibraryCore::readSetting64(const char* key, long long missing)
{
    qzLibraryLock lock(mutex);
    if (!isDatabaseReady())
        return missing;
    qzSqlStatement read(db, "SELECT value FROM setting WHERE key = ?");
    read.bind(std::string(key));
    return read.step() ? read.columnInt64(0) : missing;
}

bool qzLibraryCore::writeSetting(const char* key, long long value)
{
    return write("Writing a library setting", [&] {
        qzSqlStatement upsert(db, "INSERT INTO setting(key, value) VALUES(?, ?)"
                                  " ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        return upsert.bind(std::string(key)).bind(value).run();
    });
}

std::vector<std::pair<int, long long>> qzLibraryCore::viewRowsOfGroup(int groupId)
{
    qzLibraryLock lock(mutex);
    std::vector<std::pair<int, long long>> rows;
    if (!isDatabaseReady())
        return rows;
    // In the desktop group, views without an instance or with a hidden one are left out. The id
    // settles equal positions, so the order is stable. countViewsOfGroup uses the same filter and
    // must change together with this one.
    const char* sql = groupId == qzWidgetGroup::DesktopGroupId
                          ? "SELECT v.id, v.position FROM view v JOIN instance i ON i.id = v.instance_id"
                            " WHERE v.group_id = ? AND i.shown = 1 ORDER BY v.position, v.id"
                          : "SELECT id, position FROM view WHERE group_id = ? ORDER BY position, id";
    qzSqlStatement read(db, sql);
    read.bind(groupId);
    while (read.step())
        rows.emplace_back(read.columnInt(0), read.columnInt64(1));
    return rows;
}

int qzLibraryCore::countViewsOfGroup(int groupId)
{
    qzLibraryLock lock(mutex);
    if (!isDatabaseReady())
        return 0;
    const char* sql = groupId == qzWidgetGroup::DesktopGroupId
                          ? "SELECT count(*) FROM view v JOIN instance i ON i.id = v.instance_id"
                            " WHERE v.group_id = ? AND i.shown = 1"
                          : "SELECT count(*) FROM view WHERE group_id = ?";
    qzSqlStatement count(db, sql);
    count.bind(groupId);
    return count.step() ? count.columnInt(0) : 0;
}

long long qzLibraryCore::endOfGroup(int groupId)
{
    qzLibraryLock lock(mutex);
    if (!isDatabaseReady())
        return 0;
    // Hidden views count here too, so a new view never takes their place: positions 0, 1 and 4
    // give 5, and an empty group gives -1 + 1 = 0.
    qzSqlStatement last(db, "SELECT coalesce(max(position), -1) + 1 FROM view WHERE group_id = ?");
    last.bind(groupId);
    return last.step() ? last.columnInt64(0) : 0;
}

int qzLibraryCore::deleteUnusedWidgets(bool tagsOnly)
{
    qzLibraryLock lock(mutex);
    std::vector<int> candidates;
    // Bound to 1, the first condition is false and only kind 3 remains; bound to 0, it is true for
    // each row. The ids are collected first, so nothing is deleted from the table while it is
    // being read.
    qzSqlStatement read(db, "SELECT id FROM widget WHERE ? = 0 OR kind = 3");
    read.bind(tagsOnly ? 1 : 0);
    while (read.step())
        candidates.push_back(read.columnInt(0));
    return deleteWidgetsIfUnused(candidates);
}

// Returns how many rows were deleted, which a later rollback can still undo. Ids that are in use,
// already gone or repeated are skipped, because their DELETE changes no row.
int qzLibraryCore::deleteWidgetsIfUnused(const std::vector<int>& ids)
{
    qzLibraryLock lock(mutex);
    int deleted = 0;
    for (int id : ids) {
        // The name is read before the DELETE, because afterwards the row can no longer supply it.
        std::string thumbnail;
        {
            qzSqlStatement read(db, "SELECT thumbnail FROM widget WHERE id = ?");
            if (read.bind(id).step())
                thumbnail = read.columnText(0);
        }
        // The checks for views and instances are part of the DELETE itself, so no use of the
        // widget can slip in between test and removal. The id is bound once for each of the three
        // placeholders.
        qzSqlStatement remove(db, "DELETE FROM widget WHERE id = ? AND NOT EXISTS (SELECT 1 FROM view WHERE"
                                  " widget_id = ?) AND NOT EXISTS (SELECT 1 FROM instance WHERE widget_id = ?)");
        if (!remove.bind(id).bind(id).bind(id).run() || db.changes() == 0)
            continue;
        ++deleted;
        // The cached object and the picture file are touched only after the commit, as a rollback
        // could not bring the file back. markDeleted comes before forgetWidget, which may release
        // the last reference.
        whenCommitted([this, id, thumbnail] {
            qzLibraryLock lock(mutex);
            auto found = widgets.find(id);
            if (found != widgets.end())
                found->second->markDeleted();
            forgetWidget(id);
            deleteThumbnailIfUnused(thumbnail);
        });
    }
    return deleted;
}

// Call this after the widget's row is gone, or that row would count as a user and keep the file.
// The file also stays when the count cannot be read, and a file that is already missing is not
// logged.
void qzLibraryCore::deleteThumbnailIfUnused(const std::string& name)
{
    // The shared default picture, and any name another widget still shows, stay.
    if (!qzWidget::isPlainFileName(name) || lstrcmpiA(name.c_str(), qzWidget::DefaultThumbnail) == 0)
        return;
    qzLibraryLock lock(mutex);
    qzSqlStatement users(db, "SELECT count(*) FROM widget WHERE thumbnail = ?");
    if (!users.bind(name).step() || users.columnInt(0) != 0)
        return;
    const std::wstring path = convertUtf8ToWstring(GlobalPath::getPath(EGP_THUMBNAILS).str() + name);
    if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        QZ_DATA_LOG("The thumbnail " + name + " of a removed widget could not be deleted.");
}

// Calls gone for each cached view under the lock. The matches are collected with an extra
// reference first, because forgetView erases from the map being walked and could free the view.
// With rowGone false, the view only leaves the cache.
void qzLibraryCore::invalidateViewsWhere(const std::function<bool(qzWidgetView*)>& gone, bool rowGone)
{
    std::vector<qzWidgetView*> matching;
    {
        qzLibraryLock lock(mutex);
        for (auto& entry : views)
            if (gone(entry.second)) {
                entry.second->AddRef();
                matching.push_back(entry.second);
            }
    }
    for (qzWidgetView* view : matching) {
        if (rowGone)
            view->invalidate();
        else
            forgetView(view->getDatabaseID());
        view->Release();
    }
}

namespace {

// Drops the entries nobody but the map holds; true when one went.
template <class Map>
bool dropUnheld(Map& map)
{
    bool dropped = false;
    for (auto it = map.begin(); it != map.end();) {
        // A count of 1 is the map's own reference. The entry is erased before Release, and erase
        // supplies the next valid iterator.
        if (it->second->referenceCount() == 1) {
            auto object = it->second;
            it = map.erase(it);
            object->Release();
            dropped = true;
        } else {
            ++it;
        }
    }
    return dropped;
}

template <class Map>
void releaseAllOf(Map& map)
{
    // The map is emptied before the first Release, so code reached from a destructor finds no
    // entry and cannot disturb the loop.
    Map taken;
    taken.swap(map);
    for (auto& entry : taken)
        entry.second->Release();
}

}  // namespace

void qzLibraryCore::releaseUnused()
{
    qzLibraryLock lock(mutex);
    // Views hold their widgets, instances and groups: drop them first, then what they held.
    bool dropped = true;
    // Repeats until a pass drops nothing, since each release can bring another object down to the
    // map's reference. dropUnheld stands left of the || so that it always runs. Groups stay
    // cached.
    while (dropped) {
        dropped = dropUnheld(views);
        dropped = dropUnheld(instances) || dropped;
        dropped = dropUnheld(widgets) || dropped;
    }
}

void qzLibraryCore::clearMaps()
{
    qzLibraryLock lock(mutex);
    // Views go first because they hold references to the objects in the other three maps. Objects
    // still held by callers survive, but are no longer found here.
    releaseAllOf(views);
    releaseAllOf(instances);
    releaseAllOf(widgets);
    releaseAllOf(groups);
}
