#pragma once
// The widget library of one process: the database, one object per row, the command channels and the
// show and manager callbacks. The constructor touches no file; channels and callbacks work before initialize.
#include "share/qzShareConstants.h"
#include "share/qzDatabase.h"
#include <ctime>
#include <memory>
#include <vector>

class qzLibraryCore;
class qzCmdMsgDuplexChannel;
class qzSharedMemory;
class qzWidget;
class qzWebWidget;
class qzEmbedWidget;
class qzTagWidget;
class qzObjectIns;
class qzIGroup;
class qzIShowWidget;
class qzIManagerCallback;
class qzAttachedWindowData;

enum EnumLibraryRole
{
    ELR_DESKTOP = 0,
    ELR_MANAGER = 1,
    ELR_HOST = 2
};

class qzLibrary
{
public:
    qzLibrary();
    virtual ~qzLibrary();
    qzLibrary(const qzLibrary&) = delete;
    qzLibrary& operator=(const qzLibrary&) = delete;

    // role 0 desktop, 1 manager, 2 widget host (channel = the pipe deskhub made for it). Opens the database;
    // false when it cannot be used (getDatabaseError tells why; a foreign or newer file is left untouched).
    // A second call does nothing.
    bool initialize(int role, const char* channel = nullptr);
    EnumDatabaseOpenResult getDatabaseState() const;
    std::string getDatabaseError() const;

    // Borrowed, or null. A host has 0 (its deskhub end) and 1 (its manager end).
    qzCmdMsgDuplexChannel* getCommChannel();
    qzCmdMsgDuplexChannel* getChannel(int index);
    // One reference; the library keeps its own. The manager's hub name: a client of it; any other: a server.
    qzCmdMsgDuplexChannel* createNewChannel(const char* localName, const char* peerName);
    // After the caller's Release: closes the channel (a connected host is told to end first).
    void freeExistingChannel(qzCmdMsgDuplexChannel* channel);
    // The waiting commands of all channels, each as a new command for its channel's handler (or the main
    // channel's). all = false: at most 16 per channel. A call from inside a handler returns at once.
    void dispatchCmdMsgs(bool all = false);
    qzSharedMemory* getLibSharedMemoryAndAddRef();

    void setShowWidgetCallbacks(qzIShowWidget* callbacks);
    void setManagerCallback(qzIManagerCallback* callback);

    // One reference each, or null. The scope is accepted for the callers' sake; searches cover the library.
    qzWidget* searchWidgetByID(int id, qzIGroup* scope = nullptr);
    qzObjectIns* searchObjInsByID(int id, qzIGroup* scope = nullptr);
    // Re-read a cached object (sent by peers after their saves).
    bool updateWidget(int id);
    bool updateObjectIns(int id);

    qzIGroup* getSystemWidgetGroup(EnumSystemWidgetGroupType type);
    int getAllWidgetGrps(std::vector<qzIGroup*>& groups, bool withSystemGroups);
    int getWidgetGroupSize(bool withSystemGroups);
    qzIGroup* createNewWidgetGroup();
    bool moveIGroupDisplayOrder(qzIGroup* group, int order, std::vector<qzIGroup*> allGroups);

    qzEmbedWidget* createNewEmbedWidget();
    qzWebWidget* createNewWebWidget();
    qzTagWidget* createNewTagWidget();
    // A cast, borrowed: the widget itself when it is a web widget, else null.
    qzWebWidget* dynamicConvertWebWidget(qzWidget* widget);

    int getCurrentDesktopNo();
    bool setCurrentDesktopNo(int number);
    __time64_t getLastCleanupTime();
    bool setCurrentTimeAsClenaupTime();

    qzAttachedWindowData* getAttachedWindowDataByWindowID(const char* windowId, bool create);

    // Drops the instance from memory only; the next search builds a fresh object and the row stays.
    bool removeObjectInsFromCollection(qzObjectIns* instance);
    void releaseUnusedMemory();

    // Nested by count; the outermost pair is one transaction. Commands to peers caused inside wait for it.
    bool beginDatabase();
    bool commitDatabase();
    // A step of the caller's change failed: the outermost commitDatabase rolls the whole bracket back.
    void abandonDatabase();

    // Deletes tag widgets without views and widgets in no group and without instances.
    int sweepUnusedWidgets();

private:
    bool openChannels(int role, const char* channel);

    std::shared_ptr<qzLibraryCore> m_core;
};

// The widget host's library object: the same behaviour.
class qzWidgetLibrary : public qzLibrary
{
};
