/*
 * Connects one program to the widget library: it opens the database, sets up the message channels
 * for the program's role and hands out cached widgets, instances and groups. The state lives in a
 * shared core, whose mutex guards the channel lists and object maps and is released before message
 * boxes and window callbacks run. After initialize, the owner thread calls dispatchCmdMsgs
 * regularly to deliver commands. The update methods bring rows changed elsewhere into the cached
 * objects, and changes made here run inside beginWrite and endWrite brackets.
 */
#include "share/qzLibrary.h"

#include "share/CShareInfo.h"
#include "share/qzAttachedWindowData.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzDataLog.h"
#include "share/qzDefaultThumbnail.h"
#include "share/qzEmbedWidget.h"
#include "share/qzIShowWidget.h"
#include "share/qzLibraryCore.h"
#include "share/qzObjectIns.h"
#include "share/qzSharedMemory.h"
#include "share/qzTagWidget.h"
#include "share/qzWebWidget.h"
#include "share/qzWidgetGroup.h"
#include "share/qzWidgetView.h"

#include <algorithm>
#include <climits>

namespace {

const DWORD HostFirstConnectMs = 5000;
const int DispatchBatch = 16;

// Closes the channel and gives back the library's reference; null is accepted because a fixed slot
// can be empty.
void releaseChannel(qzCmdMsgDuplexChannel* channel)
{
    if (!channel)
        return;
    channel->close();
    channel->Release();
}

// Clears the channel being dispatched even when a handler throws.
struct DispatchMark
{
    // While this is set, forwardToHosts can tell which channel a command came from and leave it
    // out.
    qzLibraryCore& core;
    DispatchMark(qzLibraryCore& c, qzCmdMsgDuplexChannel* channel) : core(c) { core.dispatchingChannel = channel; }
    ~DispatchMark() { core.dispatchingChannel = nullptr; }
};

// The user hears once of a damaged file that was moved aside (the next program finds the new one), and
// of a file the library refuses to touch or could not move aside, since every program then runs without
// its widgets.
void tellUserAboutLibraryFile(EnumDatabaseOpenResult state, const qzDatabase& db)
{
    const std::wstring caption = L"澄屿桌面";
    const std::wstring path = qzDatabase::defaultPath();
    // The moved file is checked first because its path tells what happened whatever the open state
    // is; the branches exclude each other, so at most one message appears.
    if (!db.movedAsidePath().empty())
        CShareInfo::MessageText(L"组件库文件已损坏，已移到：\n" + db.movedAsidePath() + L"\n并新建了一个空的组件库。", caption,
                                MB_OK | MB_ICONWARNING);
    else if (state == EDOR_NEWER_SCHEMA)
        CShareInfo::MessageText(L"组件库文件由更新的版本创建，本程序不会修改它：\n" + path + L"\n请安装最新版本。", caption,
                                MB_OK | MB_ICONERROR);
    else if (state == EDOR_NOT_OUR_FILE)
        CShareInfo::MessageText(L"此文件不是组件库，本程序不会修改它：\n" + path, caption, MB_OK | MB_ICONERROR);
    else if (state == EDOR_DAMAGED)
        CShareInfo::MessageText(L"组件库文件已损坏，但另一个程序仍在使用它，无法移开：\n" + path +
                                    L"\n请关闭所有澄屿桌面程序后再启动。",
                                caption, MB_OK | MB_ICONERROR);
}

}  // namespace

qzLibrary::qzLibrary() : m_core(std::make_shared<qzLibraryCore>())
{
}

qzLibrary::~qzLibrary()
{
    // The lists are emptied and the callbacks cleared under the lock, but the channels are closed
    // after it is released. A thread that needs the lock can then go on while close runs, and
    // look-ups no longer find a channel that is going away.
    std::vector<qzCmdMsgDuplexChannel*> channels;
    {
        qzLibraryLock lock(m_core->mutex);
        channels = m_core->fixedChannels;
        channels.insert(channels.end(), m_core->createdChannels.begin(), m_core->createdChannels.end());
        m_core->fixedChannels.clear();
        m_core->createdChannels.clear();
        m_core->showCallback = nullptr;
        m_core->managerCallback = nullptr;
    }
    for (qzCmdMsgDuplexChannel* channel : channels)
        releaseChannel(channel);
    qzLibraryLock lock(m_core->mutex);
    if (m_core->db.depth() > 0)
        QZ_DATA_LOG("The library closes with an open transaction; its changes are rolled back.");
    // Cached objects and look-ups are dropped while the database is still open, and only then is
    // it closed.
    m_core->clearMaps();
    m_core->closeLookups();
    m_core->db.close();
    m_core->dbState = EDOR_FAILED;
    if (m_core->sharedMemory)
        m_core->sharedMemory->Release();
    m_core->sharedMemory = nullptr;
}

bool qzLibrary::initialize(int role, const char* channel)
{
    {
        qzLibraryLock lock(m_core->mutex);
        // Only the first call does the work. The flag is set before the open, so a later call
        // reports the earlier outcome and does not try again, whatever role or channel it passes.
        if (m_core->initialized)
            return m_core->isDatabaseReady();
        m_core->initialized = true;
        m_core->role = role;
        m_core->dbState = m_core->db.open(qzDatabase::defaultPath());
    }
    // Runs after the lock is released, because a message box blocks until the user answers. The
    // remaining steps run even when the database did not open, except the sweep, which needs it.
    tellUserAboutLibraryFile(m_core->dbState, m_core->db);
    openChannels(role, channel);
    qzDefaultThumbnail::ensureInFolder();
    if (role == ELR_MANAGER && m_core->isDatabaseReady())
        sweepUnusedWidgets();
    return m_core->isDatabaseReady();
}

EnumDatabaseOpenResult qzLibrary::getDatabaseState() const
{
    return m_core->dbState;
}

std::string qzLibrary::getDatabaseError() const
{
    qzLibraryLock lock(m_core->mutex);
    return m_core->db.openError();
}

// Fills two fixed slots: slot 0 is the program's main channel, and slot 1 is used only by a host,
// for its link to the manager. The result speaks for slot 0 alone. An unknown role returns before
// the slots are set.
bool qzLibrary::openChannels(int role, const char* channel)
{
    qzCmdMsgDuplexChannel* first = nullptr;
    qzCmdMsgDuplexChannel* second = nullptr;
    switch (role) {
    case ELR_DESKTOP:
        first = qzCmdMsgDuplexChannel::createClient(DESKTOP_TO_MANAGER_CHANNEL_NAME, QZCR_DESKTOP, QZCR_MANAGER);
        break;
    case ELR_MANAGER:
        first = qzCmdMsgDuplexChannel::createHub(DESKTOP_TO_MANAGER_CHANNEL_NAME, QZCR_MANAGER);
        break;
    case ELR_HOST:
        first = channel ? qzCmdMsgDuplexChannel::createClient(channel, QZCR_HOST, QZCR_DESKTOP) : nullptr;
        // A host whose desktop channel stays silent for 5 seconds goes on with an empty slot 0.
        // The manager channel is still created, so initialize can succeed while getCommChannel
        // returns null.
        if (first && !first->waitForConnection(HostFirstConnectMs)) {
            QZ_DATA_LOG(std::string("The desktop program's channel ") + channel + " did not answer within 5 seconds.");
            releaseChannel(first);
            first = nullptr;
        }
        second = qzCmdMsgDuplexChannel::createClient(DESKTOP_TO_MANAGER_CHANNEL_NAME, QZCR_HOST, QZCR_MANAGER);
        break;
    default:
        QZ_DATA_LOG("The library was initialised with the unknown role " + std::to_string(role) + ".");
        return false;
    }
    qzLibraryLock lock(m_core->mutex);
    m_core->fixedChannels = {first, second};
    return first != nullptr;
}

qzCmdMsgDuplexChannel* qzLibrary::getCommChannel()
{
    return getChannel(0);
}

// The pointer is borrowed: no reference is added. Null means an index out of range or an empty
// slot, so callers must check even a valid index.
qzCmdMsgDuplexChannel* qzLibrary::getChannel(int index)
{
    qzLibraryLock lock(m_core->mutex);
    if (index < 0 || index >= static_cast<int>(m_core->fixedChannels.size()))
        return nullptr;
    return m_core->fixedChannels[index];
}

// The first argument is ignored. The peer name decides the kind: the manager's channel name gives
// a client link to it, another name gives a server that waits for a widget host.
qzCmdMsgDuplexChannel* qzLibrary::createNewChannel(const char*, const char* peerName)
{
    if (!peerName || !*peerName) {
        QZ_DATA_LOG("A channel without a name was not created.");
        return nullptr;
    }
    bool toManager = std::string(peerName) == DESKTOP_TO_MANAGER_CHANNEL_NAME;
    qzCmdMsgDuplexChannel* channel =
        toManager ? qzCmdMsgDuplexChannel::createClient(peerName, QZCR_LINK, QZCR_MANAGER)
                  : qzCmdMsgDuplexChannel::createServer(peerName, QZCR_DESKTOP, QZCR_HOST);
    if (!channel)
        return nullptr;
    // This reference is the caller's. The list keeps the original one until freeExistingChannel or
    // the destructor gives it back.
    channel->AddRef();
    qzLibraryLock lock(m_core->mutex);
    m_core->createdChannels.push_back(channel);
    return channel;
}

void qzLibrary::freeExistingChannel(qzCmdMsgDuplexChannel* channel)
{
    {
        qzLibraryLock lock(m_core->mutex);
        auto& list = m_core->createdChannels;
        // Looked up by pointer and erased under the lock, so a second call with the same channel
        // ends here and its reference is not released twice.
        auto found = std::find(list.begin(), list.end(), channel);
        if (found == list.end()) {
            QZ_DATA_LOG("freeExistingChannel was given a channel the library did not create; it is left alone.");
            return;
        }
        list.erase(found);
    }
    // The command to stop has to go out before the channel is closed below. Channels with another
    // kind of peer, or without a connection, are just closed.
    if (channel->getPeerRole() == QZCR_HOST && channel->isConnected()) {
        qzCmdMsg* terminate = new qzCmdMsg();
        terminate->setMsg(QZCMD_TERMINATE_WIDGET_HOST);
        channel->sendMsg(terminate, false);  // takes over the only reference
    }
    releaseChannel(channel);
}

void qzLibrary::dispatchCmdMsgs(bool all)
{
    // A modal loop inside a handler can call this again; such a nested call returns at once, as
    // does a call from a thread other than the owner.
    if (qzCmdMsgDuplexChannel::isDispatching() || !m_core->isOwnerThread())
        return;
    {
        qzLibraryLock lock(m_core->mutex);
        if (m_core->db.depth() > 0) {
            // No handler opens a modal window inside a bracket: this one was left open by an exception,
            // part-way through its change, which must not be stored half made.
            QZ_DATA_LOG("A database transaction was left open part-way through a change; it is rolled back.");
        }
    }
    // Brackets nest, so this repeats until the depth is 0. It comes before the handlers run, since
    // their writes would otherwise join the abandoned change.
    while (m_core->db.depth() > 0)
        m_core->endWrite(false);
    m_core->flushCommands();
    std::vector<qzCmdMsgDuplexChannel*> channels;
    qzCmdMsgDuplexChannel* main;
    {
        qzLibraryLock lock(m_core->mutex);
        channels = m_core->fixedChannels;
        channels.insert(channels.end(), m_core->createdChannels.begin(), m_core->createdChannels.end());
        main = channels.empty() ? nullptr : channels[0];
        // A handler may free a channel of this list while the loop is running. The extra reference
        // keeps the object valid until releaseAll goes out of scope, also when a handler throws.
        for (qzCmdMsgDuplexChannel* channel : channels)
            if (channel)
                channel->AddRef();
    }
    struct ReleaseAll
    {
        std::vector<qzCmdMsgDuplexChannel*>& list;
        ~ReleaseAll()
        {
            for (qzCmdMsgDuplexChannel* channel : list)
                if (channel)
                    channel->Release();
        }
    } releaseAll{channels};
    for (qzCmdMsgDuplexChannel* channel : channels) {
        // The closed state is asked for just before each dispatch because an earlier handler in
        // this pass may have closed the channel.
        if (!channel || channel->isClosed())
            continue;
        DispatchMark mark(*m_core, channel);
        channel->dispatchCmdMsgsTo(main, all ? INT_MAX : DispatchBatch);
    }
}

qzSharedMemory* qzLibrary::getLibSharedMemoryAndAddRef()
{
    qzLibraryLock lock(m_core->mutex);
    // Created on first use. The library keeps one reference until its destructor runs, and each
    // caller gets another that it must release itself.
    if (!m_core->sharedMemory)
        m_core->sharedMemory = new qzSharedMemory();
    m_core->sharedMemory->AddRef();
    return m_core->sharedMemory;
}

void qzLibrary::setShowWidgetCallbacks(qzIShowWidget* callbacks)
{
    qzLibraryLock lock(m_core->mutex);
    m_core->showCallback = callbacks;
}

void qzLibrary::setManagerCallback(qzIManagerCallback* callback)
{
    qzLibraryLock lock(m_core->mutex);
    m_core->managerCallback = callback;
}

// The group argument has no influence: the id is looked up in the whole library.
qzWidget* qzLibrary::searchWidgetByID(int id, qzIGroup*)
{
    return m_core->widget(id);
}

qzObjectIns* qzLibrary::searchObjInsByID(int id, qzIGroup*)
{
    return m_core->instance(id);
}

namespace {

// Passes a change notice on to the connected widget hosts, from the desktop program only. The
// channel being dispatched is skipped, so a host that reported the change does not get its own
// notice back.
void forwardToHosts(qzLibraryCore& core, int kind, int id)
{
    if (core.role != ELR_DESKTOP)
        return;
    std::vector<qzCmdMsgDuplexChannel*> hosts;
    {
        qzLibraryLock lock(core.mutex);
        hosts = core.createdChannels;
    }
    for (qzCmdMsgDuplexChannel* channel : hosts) {
        if (channel == core.dispatchingChannel || channel->getPeerRole() != QZCR_HOST || !channel->isConnected())
            continue;
        qzSendCmdMsg(channel, static_cast<EnumQZCmdMsg>(kind), id, false);
    }
}

}  // namespace

bool qzLibrary::updateWidget(int id)
{
    // The hosts are told before the local cache is looked at, because a host may hold the widget
    // even when this program does not.
    forwardToHosts(*m_core, QZCMD_UPDATE_WIDGET, id);
    qzWidget* cached;
    {
        qzLibraryLock lock(m_core->mutex);
        auto found = m_core->widgets.find(id);
        if (found == m_core->widgets.end())
            return true;  // nothing cached to refresh
        cached = found->second;
        _qzWidgetRecord row;
        // When the row cannot be read the cached widget keeps its previous values and the caller
        // gets false.
        if (!qzWidget::readRow(*m_core, id, row))
            return false;
        cached->takeRecord(row, true);
    }
    return true;
}

bool qzLibrary::updateObjectIns(int id)
{
    forwardToHosts(*m_core, QZCMD_UPDATE_OBJECT_INS, id);
    AutoCleanComInterface<qzObjectIns> cached;
    bool wasShown, nowShown;
    qzIShowWidget* callback;
    {
        qzLibraryLock lock(m_core->mutex);
        auto found = m_core->instances.find(id);
        if (found == m_core->instances.end())
            return true;
        cached.attach(found->second, true);
        _qzObjectInsRecord row;
        if (!qzObjectIns::readRow(*m_core, id, row))
            return false;
        // Must be read before takeRecord overwrites the cached state. Comparing it with the row
        // tells whether a window has to open or close; other changes only refresh the object.
        wasShown = cached->isShown();
        cached->takeRecord(row, true);
        nowShown = row.shown;
        callback = m_core->showCallback;
    }
    // From here on no lock is held, since the callback may call back into the library. The
    // reference in cached keeps the instance alive meanwhile.
    if (!callback || wasShown == nowShown)
        return true;
    if (!nowShown)
        return callback->closeWidget(cached, true);
    AutoCleanComInterface<qzWidget> widget(cached->getWidget());
    return widget && widget->show(cached, true);
}

qzIGroup* qzLibrary::getSystemWidgetGroup(EnumSystemWidgetGroupType type)
{
    if (type < ESWGT_FAVORITES || type > ESWGT_DESKTOP)
        return nullptr;
    return m_core->group(qzWidgetGroup::idOfSystemType(type));
}

namespace {

// Returns ids instead of objects, so the lock and the statement are finished before the callers
// look up groups. System groups have negative ids and come first in a fixed order, with the
// desktop last; user groups follow by display order, and equal orders are settled by id.
std::vector<int> groupIdsInMenuOrder(qzLibraryCore& core, bool withSystemGroups)
{
    qzLibraryLock lock(core.mutex);
    std::vector<int> ids;
    if (!core.isDatabaseReady())
        return ids;
    if (withSystemGroups)
        ids = {-ESWGT_RECOMMENDED, -ESWGT_TAGS, -ESWGT_FAVORITES, -ESWGT_DESKTOP};
    qzSqlStatement read(core.db, "SELECT id FROM grp WHERE id > 0 ORDER BY display_order, id");
    while (read.step())
        ids.push_back(read.columnInt(0));
    return ids;
}

}  // namespace

// Appends to the caller's vector without clearing it. The result counts the groups added by this
// call, leaving out an id for which no group object was found.
int qzLibrary::getAllWidgetGrps(std::vector<qzIGroup*>& groups, bool withSystemGroups)
{
    int added = 0;
    for (int id : groupIdsInMenuOrder(*m_core, withSystemGroups))
        if (qzWidgetGroup* group = m_core->group(id)) {
            groups.push_back(group);
            ++added;
        }
    return added;
}

int qzLibrary::getWidgetGroupSize(bool withSystemGroups)
{
    // Counts ids without creating group objects: three user groups give 3, or 7 with the system
    // groups. A database that is not ready gives 0.
    return static_cast<int>(groupIdsInMenuOrder(*m_core, withSystemGroups).size());
}

qzIGroup* qzLibrary::createNewWidgetGroup()
{
    if (!m_core->mayWrite("Creating a group"))
        return nullptr;
    m_core->beginWrite();
    int id = 0;
    {
        qzLibraryLock lock(m_core->mutex);
        // The new group goes to the end: existing orders 1, 2 and 5 give 6, and the first user
        // group gets 1. The negative system ids are left out of the maximum.
        qzSqlStatement insert(m_core->db, "INSERT INTO grp(type, name, display_order)"
                                          " SELECT 0, '', coalesce(max(display_order), 0) + 1 FROM grp WHERE id > 0");
        if (insert.run())
            id = static_cast<int>(m_core->db.lastInsertId());
    }
    qzIGroup* created = id > 0 ? m_core->group(id) : nullptr;
    if (created) {
        // Inside a caller's bracket the row may still be rolled back, and its id handed out again.
        std::shared_ptr<qzLibraryCore> core = m_core;
        // The callback holds its own reference to the core, so it does not depend on this library
        // object still existing when an outer bracket is rolled back.
        m_core->whenRolledBack([core, id] { core->forgetGroup(id); });
    }
    // A failed insert or look-up passes false and rolls the bracket back. A failed commit also
    // returns null, after the group's reference has been given back.
    bool committed = m_core->endWrite(created != nullptr);
    if (!created || !committed) {
        QZ_DATA_LOG("A new group could not be stored.");
        if (created)
            created->Release();
        return nullptr;
    }
    return created;
}

// Closes the gap the group leaves and opens one at its target. With orders 1 to 5, moving 2 to 4
// turns 3 into 2 and 4 into 3; moving 4 to 2 turns 2 into 3 and 3 into 4. Groups outside that
// range are not written. The caller's list must hold the groups that share the numbering, since
// others are not shifted.
bool qzLibrary::moveIGroupDisplayOrder(qzIGroup* group, int order, std::vector<qzIGroup*> allGroups)
{
    if (!group || !m_core->mayWrite("Moving a group"))
        return false;
    int old = group->getDisplayOrder();
    if (old == order)
        return true;
    bool ok = true;
    m_core->beginWrite();
    for (qzIGroup* other : allGroups) {
        if (!other || other == group)
            continue;
        int current = other->getDisplayOrder();
        int moved = current;
        if (old < order && current > old && current <= order)
            moved = current - 1;
        else if (order < old && current >= order && current < old)
            moved = current + 1;
        if (moved != current) {
            other->setDisplayOrder(moved);
            // The save stands before the && so that it still runs after an earlier failure; one
            // failure makes the whole bracket end with false.
            ok = other->save(false) && ok;
        }
    }
    group->setDisplayOrder(order);
    ok = group->save(false) && ok;
    return m_core->endWrite(ok) && ok;
}

qzEmbedWidget* qzLibrary::createNewEmbedWidget()
{
    // The widget is created in memory only and belongs to the caller; it gets its row and id when
    // it is saved.
    return new qzEmbedWidget(m_core);
}

qzWebWidget* qzLibrary::createNewWebWidget()
{
    return new qzWebWidget(m_core);
}

qzTagWidget* qzLibrary::createNewTagWidget()
{
    return new qzTagWidget(m_core);
}

qzWebWidget* qzLibrary::dynamicConvertWebWidget(qzWidget* widget)
{
    // Gives the same object under its web type, without adding a reference, or null for another
    // kind or a null widget.
    return dynamic_cast<qzWebWidget*>(widget);
}

int qzLibrary::getCurrentDesktopNo()
{
    return m_core->readSetting("current_desktop_no", -1);
}

bool qzLibrary::setCurrentDesktopNo(int number)
{
    return m_core->writeSetting("current_desktop_no", number);
}

__time64_t qzLibrary::getLastCleanupTime()
{
    return m_core->readSetting64("last_cleanup_time", 0);
}

bool qzLibrary::setCurrentTimeAsClenaupTime()
{
    // Seconds since 1970 from the Win32 clock, as __time64_t counts them.
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks;
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    // FILETIME counts steps of 100 nanoseconds from 1601. A clock of 116444736010000000 leaves
    // 10000000 after the subtraction, which is 1 second.
    const unsigned long long ticksFrom1601To1970 = 116444736000000000ULL;
    return m_core->writeSetting("last_cleanup_time",
                                static_cast<long long>((ticks.QuadPart - ticksFrom1601To1970) / 10000000ULL));
}

qzAttachedWindowData* qzLibrary::getAttachedWindowDataByWindowID(const char* windowId, bool create)
{
    return qzAttachedWindowData::load(m_core, windowId ? windowId : "", create);
}

bool qzLibrary::removeObjectInsFromCollection(qzObjectIns* instance)
{
    if (!instance)
        return false;
    int id = instance->getDatabaseID();
    {
        qzLibraryLock lock(m_core->mutex);
        auto found = m_core->instances.find(id);
        // The pointer is compared as well as the id, so an outdated object cannot push out a newer
        // one cached under the same id.
        if (found == m_core->instances.end() || found->second != instance)
            return false;
    }
    // Its cached desktop view goes too, so the next look-up pairs a fresh view with the fresh instance.
    m_core->invalidateViewsWhere([instance](qzWidgetView* view) { return view->getObjectIns() == instance; }, false);
    // Follows the view clean-up, which finds its views by comparing their instance pointer with
    // this object.
    m_core->forgetInstance(id);
    return true;
}

void qzLibrary::releaseUnusedMemory()
{
    m_core->releaseUnused();
}

bool qzLibrary::beginDatabase()
{
    // The thread check keeps a bracket from being opened by one thread while another is in the
    // middle of its own change.
    if (!m_core->isOwnerThread()) {
        QZ_DATA_LOG("beginDatabase was refused: transactions belong to the GUI thread.");
        return false;
    }
    return m_core->beginWrite();
}

bool qzLibrary::commitDatabase()
{
    if (!m_core->isOwnerThread()) {
        QZ_DATA_LOG("commitDatabase was refused: transactions belong to the GUI thread.");
        return false;
    }
    return m_core->endWrite();
}

void qzLibrary::abandonDatabase()
{
    qzLibraryLock lock(m_core->mutex);
    // Goes to the database object directly instead of ending brackets through endWrite.
    m_core->db.abandon();
}

int qzLibrary::sweepUnusedWidgets()
{
    if (!m_core->mayWrite("Sweeping unused widgets"))
        return 0;
    // The deletions share one bracket, so they are stored together. The result is 0 when writing
    // is not allowed.
    m_core->beginWrite();
    int deleted = m_core->deleteUnusedWidgets(false);
    m_core->endWrite();
    return deleted;
}
