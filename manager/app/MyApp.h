#pragma once
// The manager's application object: share's library and its command channel, the command pump, the
// memory clean-up, the download manager, the deferred event queue and the single-instance lock.
#include "manager/gallery/ManagerWindowViews.h"
#include "manager/app/qzDelayEventQueue.h"
#include "manager/download/qzDownloadManager.h"
#include "manager/dialogs/qzIAddWidgetWindowOwner.h"
#include "manager/gallery/model/GalleryApp.h"
#include "manager/data/qzImageManager.h"
#include "manager/app/qzResultHandlers.h"
#include "share/qzICmdProcess.h"
#include "share/qzIManagerCallback.h"
#include "share/qzLibrary.h"
#include <wx/app.h>
#include <wx/timer.h>
#include <windows.h>
#include <memory>

class wxTopLevelWindow;
class wxIdleEvent;
class qzAddToFolderWindow;
class qzAddWidgetWindow;
class qzDownloadWidgetInfoTask;
class qzIGroup;
class qzIView;
class qzIWidget;
class qzManagerWindow;

class MyApp : public wxApp, public qzICmdProcess, public qzIManagerCallback, public qzIAddWidgetWindowOwner,
              public GalleryApp
{
public:
    MyApp();
    ~MyApp() override;

    bool OnInit() override;
    int OnExit() override;
    int FilterEvent(wxEvent& event) override;
    int MainLoop() override;
    // A handler's exception: logged, reported, and the loop goes on.
    bool OnExceptionInMainLoop() override;

    void process(qzCmdMsg* msg) override;
    bool onViewChanged(qzIView* view, int position) override;

    qzLibrary& getLibrary() override { return m_library; }
    qzDownloadManager* getDownloadManager() override { return m_downloadManager.get(); }
    // The download workers, started by OnInit; a second call changes nothing.
    void startDownloads();
    qzImageManager& getImageManager() override { return m_images; }
    bool isOnline() const override { return m_online; }
    void checkOnlineState() override;
    // false: the caller must defer what it would change now.
    bool canHandleNow() const;
    void onManagerWindowDestroyed() override;
    void onAddWidgetWindowDestroyed() override;

    // The gallery's windows; each null while it is not open.
    qzManagerWindow* getManagerWindow() const override { return m_managerWindow; }
    qzAddToFolderWindow* getAddToFolderWindow() const override { return m_addToFolderWindow; }
    // The open add-to-folder window registers itself here and forgets itself with null.
    void setAddToFolderWindow(qzAddToFolderWindow* window) override { m_addToFolderWindow = window; }
    // A group the gallery created, deleted or renamed: the open add-widget and add-to-folder windows
    // follow. Each takes over the caller's reference to the group.
    void onGroupAdded(qzIGroup* group) override;
    void onGroupRemoved(qzIGroup* group) override;
    void onGroupRenamed(qzIGroup* group) override;
    // A view added outside the gallery: the open manager window shows it. Takes over the caller's reference.
    void onViewAdded(qzIView* view) override;
    qzAddWidgetWindow* getAddWidgetWindow() const { return m_addWidgetWindow; }
    // Where the views and widget changes go while the manager window is open; null when it is not.
    qzIManagerViews* getManagerViews();
    // The gallery closed an instance: the view in the client data (one reference) leaves the open window.
    void onWidgetClosed(wxCommandEvent& event);
    // Ends the main loop; safe to call more than once.
    void quit();

private:
    bool acquireInstanceLock();
    void releaseInstanceLock();
    void connectEvents();
    qzDownloadSettings downloadSettings();
    // Queues the command for replay when it cannot be handled now; true when it was queued.
    bool deferIfBusy(qzCmdMsg* msg);
    bool isViewBusy();

    void exitCommand();
    void instanceOpenedCommand(int instanceId);
    void instanceClosedCommand(int instanceId);
    // Creates the manager window the first time; brings it back and to the front afterwards.
    void showManagerWindow();
    void showAddWidgetWindowCommand();
    void linkCommand(qzCmdMsg* msg);
    // Queues the link's description for the add-widget window, which waits for it.
    void followLink(qzDownloadWidgetInfoTask* task);
    qzAddWidgetWindow* openAddWidgetWindow();

    void onCmdPumpTimer(wxTimerEvent& event);
    void onMemoryCleanupTimer(wxTimerEvent& event);
    void onIdle(wxIdleEvent& event);
    void onDelayHandleCmd(wxCommandEvent& event);
    // The server's results; those that change the library wait while the GUI is busy.
    bool deferEventIfBusy(const wxEvent& event);
    void onShowWidgetList(wxCommandEvent& event);
    void onShowTagList(wxCommandEvent& event);
    void onWidgetPackDownloaded(wxCommandEvent& event);
    void forwardToWindow(int windowId, wxEvent& event);
    void tellWidgetChanged(qzIWidget* widget, qzIWidget* previous);

    qzLibrary m_library;
    wxTimer m_cmdPumpTimer;
    qzManagerWindow* m_managerWindow = nullptr;
    qzAddWidgetWindow* m_addWidgetWindow = nullptr;
    ManagerWindowViews m_windowViews;
    qzAddToFolderWindow* m_addToFolderWindow = nullptr;
    bool m_online = false;
    std::unique_ptr<qzDownloadManager> m_downloadManager;
    qzImageManager m_images;
    std::unique_ptr<qzResultHandlers> m_results;
    HANDLE m_instanceMutex = nullptr;
    int m_instanceTakeCount = 0;
    wxTimer m_memoryCleanupTimer;
    qzDelayEventQueue m_delayQueue;
    bool m_crashReporterInstalled = false;
    bool m_quitting = false;
};

wxDECLARE_APP(MyApp);
