#pragma once
// What the library and its objects share inside one process: the lock, the database, the identity maps,
// the callbacks, the channels and the commands that wait for the outermost commit.
// One recursive lock guards it all; it is never held while a callback runs.
#include "share/qzDatabase.h"
#include <windows.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class qzWidget;
class qzObjectIns;
class qzWidgetGroup;
class qzWidgetView;
class qzIShowWidget;
class qzIManagerCallback;
class qzCmdMsgDuplexChannel;
class qzSharedMemory;

typedef std::lock_guard<std::recursive_mutex> qzLibraryLock;

// Where a command caused by a save or a show goes.
enum EnumCommandTarget
{
    ECT_PEERS = 0,    // the processes that keep a copy: every connected end
    ECT_DESKTOP = 1   // the desktop program (the manager's show and hide), kept until it connects
};

struct _qzPendingCommand
{
    int kind;
    int number;
    EnumCommandTarget target;
    DWORD queuedTick;
};

class qzLibraryCore : public std::enable_shared_from_this<qzLibraryCore>
{
public:
    static const DWORD DesktopOutboxWaitMs = 30000;

    qzLibraryCore();
    ~qzLibraryCore();

    std::recursive_mutex mutex;
    qzDatabase db;
    EnumDatabaseOpenResult dbState = EDOR_FAILED;
    bool initialized = false;
    int role = -1;
    DWORD ownerThread;
    qzIShowWidget* showCallback = nullptr;
    qzIManagerCallback* managerCallback = nullptr;

    // Identity maps; each entry holds one reference.
    std::map<int, qzWidget*> widgets;
    std::map<int, qzObjectIns*> instances;
    std::map<int, qzWidgetGroup*> groups;
    std::map<int, qzWidgetView*> views;

    // Channels: [0] the main one (host: its deskhub end), [1] the host's manager end; then created ones.
    std::vector<qzCmdMsgDuplexChannel*> fixedChannels;
    std::vector<qzCmdMsgDuplexChannel*> createdChannels;
    qzSharedMemory* sharedMemory = nullptr;
    qzCmdMsgDuplexChannel* dispatchingChannel = nullptr;

    bool isDatabaseReady() const { return dbState == EDOR_OK && db.isOpen(); }
    bool isOwnerThread() const { return GetCurrentThreadId() == ownerThread; }
    // False (with a log line) when a change may not be made now: another thread, or no database.
    bool mayWrite(const char* operation);

    // One reference each, or null; loaded from the database when not cached.
    qzWidget* widget(int id);
    qzObjectIns* instance(int id);
    qzWidgetGroup* group(int id);
    qzWidgetView* view(int id);
    // Registers a freshly inserted object (the map takes its own reference).
    void adoptWidget(qzWidget* widget);
    void adoptInstance(qzObjectIns* instance);
    qzWidgetView* adoptViewRow(int id, int groupId, int widgetId, int instanceId, long long position);
    void forgetInstance(int id);
    void forgetView(int id);
    void forgetWidget(int id);
    void forgetGroup(int id);

    // A write bracket of its own when the caller has none; commands flushed after the outermost commit.
    // False from beginWrite when the write lock could not be had: the change must not be made.
    bool beginWrite();
    // changeSucceeded false: a step of this change failed, so the whole outermost transaction rolls back;
    // a caller's bracket must not keep the half of a change that did get written.
    bool endWrite(bool changeSucceeded = true);
    // Memory follows the file: what to do once the outermost transaction committed (at once outside one),
    // and what undoes a change in memory when it was rolled back instead (nothing outside one).
    void whenCommitted(const std::function<void()>& action);
    void whenRolledBack(const std::function<void()>& undo);
    // One change under the lock, in the caller's bracket or one of its own; false (logged) when refused.
    bool write(const char* operation, const std::function<bool()>& change);
    void queueCommand(int kind, int number, EnumCommandTarget target);
    void flushCommands();

    // A read for a thread other than the GUI thread, on a connection of its own: its wait for another program's
    // lock holds nothing the GUI thread needs, and it sees committed rows only. missing when it cannot be read.
    int lookUpElsewhere(const std::function<int(qzDatabase&)>& read, int missing);
    void closeLookups();

    int readSetting(const char* key, int missing);
    long long readSetting64(const char* key, long long missing);
    bool writeSetting(const char* key, long long value);

    // The view rows (id, position) of a group, in position order (desktop: shown instances only).
    std::vector<std::pair<int, long long>> viewRowsOfGroup(int groupId);
    int countViewsOfGroup(int groupId);
    // The position after the last view of the group (found through the index, not by counting).
    long long endOfGroup(int groupId);
    int deleteUnusedWidgets(bool tagsOnly);
    // Deletes those of the widgets that are in no group and have no instance, and then their thumbnails.
    int deleteWidgetsIfUnused(const std::vector<int>& ids);
    // Deletes the thumbnail file unless it is the default picture or another widget shows it.
    void deleteThumbnailIfUnused(const std::string& name);
    // rowGone: the rows were deleted (holders see the views invalid); else the views only leave memory.
    void invalidateViewsWhere(const std::function<bool(qzWidgetView*)>& match, bool rowGone = true);
    void releaseUnused();
    void clearMaps();

private:
    template <class Map> void forget(Map& map, int id);
    bool sendCommand(const _qzPendingCommand& command);
    bool sendToPeers(int kind, int number);
    void endTransactionInMemory(bool committed);

    std::mutex m_lookupMutex;
    qzDatabase m_lookupDb;
    std::vector<_qzPendingCommand> m_pending;
    size_t m_pendingBeforeTransaction = 0;
    std::vector<std::function<void()>> m_onCommit;
    std::vector<std::function<void()>> m_onRollback;
};
