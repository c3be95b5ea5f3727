/*
 * Starts the manager under a single-instance lock and then feeds it from two sides: a timer polls
 * the command channel, whose commands reach process, and the download workers' results arrive as
 * wx events. Work that has to wait for the gallery is cloned into m_delayQueue and replayed on
 * idle, entering the same handlers a second time. Results that change the library go to m_results,
 * which answers through forwardToWindow and tellWidgetChanged. The windows clear their pointers
 * here when they are destroyed, and the main loop ends once both the manager and the add-widget
 * window are gone.
 */
#include "manager/app/MyApp.h"
#include "manager/app/CmdSenderRoles.h"
#include "manager/data/ManagerCrashReporter.h"
#include "manager/app/MyEventLoop.h"
#include "manager/data/OnlineState.h"
#include "manager/data/WidgetLink.h"
#include "manager/dialogs/qzAddToFolderWindow.h"
#include "manager/dialogs/qzAddWidgetWindow.h"
#include "manager/app/qzDelayHandleCmdEvent.h"
#include "manager/gallery/qzManagerWindow.h"
#include "manager/gallery/qzDnDNavMenuScrollBtDropTarget.h"
#include "toolkit/qzCategorySelectionList.h"
#include "manager/data/ManagerEventSink.h"
#include "manager/download/qzDownloadWidgetInfoTask.h"
#include "manager/data/qzShowTagListEvent.h"
#include "manager/data/qzShowWidgetListEvent.h"
#include "manager/data/qzWidgetClosedEvent.h"
#include "manager/download/qzWidgetPackDownloadedEvent.h"
#include "share/AutoCleanComInterface.h"
#include "share/CCfgFile.h"
#include "manager/data/ManagerLog.h"
#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/GlobalPath.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzIGroup.h"
#include "share/qzIView.h"
#include "share/qzObjectIns.h"
#include "share/qzWidget.h"
#include "toolkit/ToBeImplementedException.h"
#include "toolkit/qzPaintScheduleEvent.h"
#include "toolkit/qzRenderer.h"
#include <wx/image.h>
#include <wx/log.h>
#include <wx/toplevel.h>

namespace {
// The pump timer has a fixed id by which connectEvents binds its handler; the clean-up timer uses
// the id wxWidgets gives it.
const int CmdPumpTimerId = 1;
const int CmdPumpPeriodMs = 50;
const int MemoryCleanupPeriodMs = 5000;
const int DownloadWorkerCount = 3;

// Blocks until the box is closed, unless CShareInfo::AnswerForTest answers in its place. The
// answer is not used, as OK is the one button.
void showLinkPayloadError()
{
    const wchar_t* caption = L"添加widget Protocol出错";
    const wchar_t* text = L"我们发现你的电脑在从网页里面添加widget出错。\n必须重新启动电脑才可以靠修复这个错误！";
    int answer = IDOK;
    if (!CShareInfo::AnswerForTest(L"MessageBox", 0, 0, text, answer))
        MessageBoxW(nullptr, text, caption, MB_OK | MB_ICONERROR);
}
}

MyApp& wxGetApp()
{
    return *static_cast<MyApp*>(wxApp::GetInstance());
}

MyApp::MyApp() : m_cmdPumpTimer(this, CmdPumpTimerId), m_memoryCleanupTimer(this), m_delayQueue(this)
{
    // Reads the clean-up timer's id, so it has to run after the members are built.
    connectEvents();
}

MyApp::~MyApp()
{
}

// wxWidgets does not call OnExit when this returns false, so a failing start has to undo by itself
// what it has already set up.
bool MyApp::OnInit()
{
    std::wstring installError;
    if (!ManagerCrashReporter::install(installError)) {
        wxLogError(L"错误处理系统安装失败%s", installError.c_str());
        return false;
    }
    m_crashReporterInstalled = true;
    m_instanceMutex = nullptr;
    m_instanceTakeCount = 0;
    if (!acquireInstanceLock()) {
        // Another manager runs: end silently, leaving nothing installed behind.
        releaseInstanceLock();
        ManagerCrashReporter::uninstall();
        m_crashReporterInstalled = false;
        return false;
    }
    GlobalPath::initAppPath();
    CErrLog::AutoGenRandomFileName(nullptr);
    wxInitAllImageHandlers();
    qzGetRenderer().loadButtonImages();
    // A group dragged over a category list's scroll button scrolls the list.
    qzCategorySelectionList::setDropTargetMaker(
        [](wxWindow* button) -> wxDropTarget* { return new qzDnDNavMenuScrollBtDropTarget(button); });
    // Idle events now go to the windows that ask for them by an extra style, not to the whole
    // window tree. The application object still gets its own, which onIdle needs.
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    QZ_MANAGER_LOG("Init manager");
    m_managerWindow = nullptr;
    m_addWidgetWindow = nullptr;
    m_online = false;
    checkOnlineState();
    // Built before the event sink is set and the workers start, so that a result arriving at once
    // already finds its handlers.
    m_results.reset(new qzResultHandlers(
        m_library, m_images, [this](int id, wxEvent& event) { forwardToWindow(id, event); },
        [this](qzIWidget* widget, qzIWidget* previous) { tellWidgetChanged(widget, previous); }));
    ManagerEventSink::setTarget(this);
    startDownloads();
    m_library.setManagerCallback(this);
    // A library that does not open is logged and the start goes on, so later code has to cope with
    // lookups that find nothing.
    if (!m_library.initialize(ELR_MANAGER))
        QZ_MANAGER_LOG("the widget library could not be opened: " + m_library.getDatabaseError());
    if (qzCmdMsgDuplexChannel* channel = m_library.getCommChannel())
        channel->setCmdProcess(this);
    else
        QZ_MANAGER_LOG("no main channel: commands cannot arrive");
    // Commands wait for the next tick: a period of 50 ms gives at most 20 dispatches a second.
    m_cmdPumpTimer.Start(CmdPumpPeriodMs, wxTIMER_CONTINUOUS);
    m_memoryCleanupTimer.Start(MemoryCleanupPeriodMs, wxTIMER_CONTINUOUS);
    return true;
}

void MyApp::startDownloads()
{
    if (!m_downloadManager)
        m_downloadManager.reset(new qzDownloadManager(downloadSettings()));
}

qzDownloadSettings MyApp::downloadSettings()
{
    qzDownloadSettings settings;
    settings.workerCount = DownloadWorkerCount;
    // Asks for the default route again on each call and stores the answer in m_online, so a
    // connection that comes or goes while the program runs is noticed.
    settings.isOnline = [this]() {
        checkOnlineState();
        return isOnline();
    };
    settings.threadHook = &ManagerCrashReporter::installOnThread;
    settings.reportException = &ManagerCrashReporter::generateErrorReport;
    return settings;
}

void MyApp::connectEvents()
{
    Connect(wxEVT_IDLE, wxIdleEventHandler(MyApp::onIdle));
    Connect(qzEVT_DELAY_HANDLE_CMD, wxCommandEventHandler(MyApp::onDelayHandleCmd));
    Connect(CmdPumpTimerId, wxEVT_TIMER, wxTimerEventHandler(MyApp::onCmdPumpTimer));
    Connect(m_memoryCleanupTimer.GetId(), wxEVT_TIMER, wxTimerEventHandler(MyApp::onMemoryCleanupTimer));
    // Both kinds of event carry a qzShowWidgetListEvent, so one handler takes them and tells them
    // apart by event type.
    Connect(qzEVT_PICTURE_DOWNLOADED, wxCommandEventHandler(MyApp::onShowWidgetList));
    Connect(qzEVT_SHOW_RECOMMEND_LIST, wxCommandEventHandler(MyApp::onShowWidgetList));
    Connect(qzEVT_SHOW_TAG_LIST, wxCommandEventHandler(MyApp::onShowTagList));
    Connect(qzEVT_WIDGET_PACK_DOWNLOADED, wxCommandEventHandler(MyApp::onWidgetPackDownloaded));
    Connect(qzEVT_WIDGET_CLOSED, wxCommandEventHandler(MyApp::onWidgetClosed));
}

// The order matters: the timers stop first so that no command or clean-up starts during the
// teardown, and the sink is cleared before the download manager goes, since its workers may still
// be finishing.
int MyApp::OnExit()
{
    m_cmdPumpTimer.Stop();
    m_memoryCleanupTimer.Stop();
    // Results still on their way are dropped from here on.
    ManagerEventSink::setTarget(nullptr);
    m_downloadManager.reset();
    releaseInstanceLock();
    if (m_crashReporterInstalled)
        ManagerCrashReporter::uninstall();
    m_crashReporterInstalled = false;
    QZ_MANAGER_LOG("manager closed successfully");
    CErrLog::DeleteLogFile(false);
    return 0;
}

// The zero timeout turns a lock held by another manager into an immediate false. The suffix is
// part of the name, so managers with different suffixes do not exclude each other. After a failed
// wait the handle stays open until releaseInstanceLock closes it.
bool MyApp::acquireInstanceLock()
{
    if (!m_instanceMutex) {
        const std::wstring name = L"ManagerInstanceLockMutex" + CShareInfo::GetInstanceSuffix();
        // Created unowned: ownership comes from the wait below, which works the same whether the
        // mutex is new or existed before.
        m_instanceMutex = CreateMutexW(nullptr, FALSE, name.c_str());
    }
    if (!m_instanceMutex)
        return false;
    // An abandoned mutex is owned by the caller now: its manager ended without releasing it.
    const DWORD result = WaitForSingleObject(m_instanceMutex, 0);
    if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED)
        return false;
    // The owning thread can take a mutex again and must then release it as often: two takes leave
    // the count at 2 and need two ReleaseMutex calls.
    ++m_instanceTakeCount;
    return true;
}

void MyApp::releaseInstanceLock()
{
    if (!m_instanceMutex)
        return;
    // After a refused lock the count is 0, so nothing is released and the handle is just closed.
    for (; m_instanceTakeCount > 0; --m_instanceTakeCount)
        ReleaseMutex(m_instanceMutex);
    CloseHandle(m_instanceMutex);
    m_instanceMutex = nullptr;
}

int MyApp::MainLoop()
{
    MyEventLoop loop;
    // ExitMainLoop ends the loop it finds here.
    wxEventLoopBase* previous = m_mainLoop;
    m_mainLoop = &loop;
    const int code = loop.Run();
    // The loop object is about to go out of scope, so m_mainLoop must not keep pointing at it.
    m_mainLoop = previous;
    return code;
}

bool MyApp::OnExceptionInMainLoop()
{
    ManagerCrashReporter::logAndReportCurrentException(__FILE__, __LINE__);
    return true;
}

// wxWidgets calls this before the event's handlers, so anything but a released F5 leaves at the
// first test. The type is compared first because the cast to wxKeyEvent is valid for key events
// alone.
int MyApp::FilterEvent(wxEvent& event)
{
    if (event.GetEventType() != wxEVT_KEY_UP || static_cast<wxKeyEvent&>(event).GetKeyCode() != WXK_F5)
        return Event_Skip;
    // The key may come from a child control, while the repaint is meant for the whole top-level
    // window around it.
    wxWindow* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
    if (!top)
        return Event_Skip;
    QZ_MANAGER_LOG("f5 is pressed, we try to refresh the manager window");
    qzPaintScheduleEvent repaint(qzEVT_PAINT_SCHEDULE, top->GetId());
    repaint.SetEventObject(top);
    repaint.setSendPaintScreen(1);
    repaint.setMode(EPSM_BOTH);
    repaint.setForce(1);
    repaint.setRegion(wxRegion(top->GetClientRect()));
    repaint.setApplyRgn(true);
    top->GetEventHandler()->ProcessEvent(repaint);
    return Event_Processed;
}

void MyApp::checkOnlineState()
{
    m_online = OnlineState::hasDefaultRoute();
}

// True only while the queue is replaying. A command or result that comes in fresh is therefore
// queued first, even when the gallery is quiet, and is carried out when the replay brings it back
// to the same handler.
bool MyApp::canHandleNow() const
{
    return m_delayQueue.isBusy();
}

// Takes over the caller's reference: an open window receives it, and without one the holder
// releases it at once.
bool MyApp::onViewChanged(qzIView* view, int position)
{
    if (qzIManagerViews* views = getManagerViews())
        views->onViewInserted(view, position);
    else
        AutoCleanComInterface<qzIView> dropped(view);
    return true;
}

// One adapter is kept and pointed at the current window on each call. Use the result at once and
// ask again later, since the window behind it may have closed by then.
qzIManagerViews* MyApp::getManagerViews()
{
    if (!m_managerWindow)
        return nullptr;
    m_windowViews.setWindow(m_managerWindow);
    return &m_windowViews;
}

void MyApp::tellWidgetChanged(qzIWidget* widget, qzIWidget* previous)
{
    if (qzIManagerViews* views = getManagerViews())
        views->onWidgetChanged(widget, previous);
}

void MyApp::onViewAdded(qzIView* view)
{
    if (qzIManagerViews* views = getManagerViews())
        views->onViewAdded(view);
    else
        AutoCleanComInterface<qzIView> dropped(view);
}

// The holder releases the caller's reference on return, so each open window is given one of its
// own: with both open, two are added and one is released here.
void MyApp::onGroupAdded(qzIGroup* group)
{
    AutoCleanComInterface<qzIGroup> handedOver(group);
    if (!group)
        return;
    if (m_addWidgetWindow) {
        group->AddRef();
        m_addWidgetWindow->onGroupAdded(group);
    }
    if (m_addToFolderWindow) {
        group->AddRef();
        m_addToFolderWindow->onGroupAdded(group);
    }
}

// Unlike in onGroupAdded, no reference is added for the windows: they borrow the group for the
// length of the call.
void MyApp::onGroupRemoved(qzIGroup* group)
{
    AutoCleanComInterface<qzIGroup> handedOver(group);
    if (!group)
        return;
    if (m_addWidgetWindow)
        m_addWidgetWindow->onGroupRemoved(group);
    if (m_addToFolderWindow)
        m_addToFolderWindow->onGroupRemoved(group);
}

void MyApp::onGroupRenamed(qzIGroup* group)
{
    AutoCleanComInterface<qzIGroup> handedOver(group);
    if (!group)
        return;
    if (m_addWidgetWindow)
        m_addWidgetWindow->onGroupRenamed(group);
    if (m_addToFolderWindow)
        m_addToFolderWindow->onGroupRenamed(group);
}

// The event's reference is released whatever happens. A non-zero extra long leaves the window as
// it is.
void MyApp::onWidgetClosed(wxCommandEvent& event)
{
    AutoCleanComInterface<qzIView> view(static_cast<qzIView*>(event.GetClientData()));
    // The holder may free the view on return, so the event must not go on naming it.
    event.SetClientData(nullptr);
    qzIManagerViews* views = getManagerViews();
    if (event.GetExtraLong() == 0 && views && view)
        views->onViewRemoved(view.get());
}

void MyApp::onManagerWindowDestroyed()
{
    // Cleared before the other window is tested; onAddWidgetWindowDestroyed does the same, so
    // whichever of the two goes last ends the program. The add-to-folder window does not keep it
    // running.
    m_managerWindow = nullptr;
    if (!m_addWidgetWindow)
        quit();
}

void MyApp::onAddWidgetWindowDestroyed()
{
    m_addWidgetWindow = nullptr;
    if (!m_managerWindow)
        quit();
}

void MyApp::quit()
{
    // One shutdown can come here more than once, from exitCommand and again from the windows'
    // destroyed callbacks.
    if (m_quitting)
        return;
    m_quitting = true;
    m_cmdPumpTimer.Stop();
    qzGetRenderer().freeGraphicsStorage();
    ExitMainLoop();
}

void MyApp::onCmdPumpTimer(wxTimerEvent&)
{
    m_library.dispatchCmdMsgs(true);
}

void MyApp::onMemoryCleanupTimer(wxTimerEvent&)
{
    m_library.releaseUnusedMemory();
    m_images.cleanup();
}

// A missing manager window counts as not busy, so deferred work is still replayed without it.
bool MyApp::isViewBusy()
{
    qzIManagerViews* views = getManagerViews();
    return views && views->isBrowserBusy();
}

void MyApp::onIdle(wxIdleEvent& event)
{
    event.Skip();
    // One event is replayed per idle pass. With three queued, the first two passes ask for more
    // and the third, which empties the queue, does not. While the browser is busy no more idle
    // time is requested, which avoids spinning; a later pass tries again.
    if (m_delayQueue.replayOnIdle(isViewBusy()))
        event.RequestMore();
}

void MyApp::onDelayHandleCmd(wxCommandEvent& event)
{
    static_cast<qzDelayHandleCmdEvent&>(event).deliver();
}

// The caller keeps its reference, as the queued event holds its own and so outlives the holder in
// process. On replay the command runs through process again, sender check included, and this then
// returns false.
bool MyApp::deferIfBusy(qzCmdMsg* msg)
{
    if (canHandleNow())
        return false;
    qzDelayHandleCmdEvent deferred(qzEVT_DELAY_HANDLE_CMD, -1);
    deferred.setCmdMsg(msg);
    deferred.setCmdProcess(this);
    m_delayQueue.push(deferred);
    return true;
}

// After true the caller must leave the event alone: its clone comes back through the same handler.
bool MyApp::deferEventIfBusy(const wxEvent& event)
{
    if (canHandleNow())
        return false;
    m_delayQueue.push(event);
    return true;
}

void MyApp::onShowWidgetList(wxCommandEvent& event)
{
    if (deferEventIfBusy(event) || !m_results)
        return;
    qzShowWidgetListEvent& result = static_cast<qzShowWidgetListEvent&>(event);
    if (event.GetEventType() == qzEVT_PICTURE_DOWNLOADED)
        m_results->onPictureDownloaded(result);
    else
        m_results->onRecommendList(result);
}

void MyApp::onShowTagList(wxCommandEvent& event)
{
    if (!deferEventIfBusy(event) && m_results)
        m_results->onTagList(static_cast<qzShowTagListEvent&>(event));
}

void MyApp::onWidgetPackDownloaded(wxCommandEvent& event)
{
    // The number 0 marks a result that belongs to no stored widget and is passed on at once. Any
    // other number names a widget in the library, so that result takes the way through the queue.
    qzWidgetPackDownloadedEvent& result = static_cast<qzWidgetPackDownloadedEvent&>(event);
    if (result.getWidgetDatabaseID() == 0) {
        // A link's description belongs to the add-widget window that waits for it, when it is still open.
        if (IsMainLoopRunning() && m_addWidgetWindow)
            forwardToWindow(event.GetId(), event);
        return;
    }
    if (!deferEventIfBusy(event) && m_results)
        m_results->onWidgetInfoRefreshed(result);
}

// Looks for the id under the add-widget window first, then under the manager window, and the first
// match handles the event before this returns. If the window that asked has closed meanwhile, the
// result is dropped.
void MyApp::forwardToWindow(int windowId, wxEvent& event)
{
    for (wxWindow* top : {static_cast<wxWindow*>(m_addWidgetWindow), static_cast<wxWindow*>(m_managerWindow)}) {
        wxWindow* target = top ? wxWindow::FindWindowById(windowId, top) : nullptr;
        if (target) {
            target->GetEventHandler()->ProcessEvent(event);
            return;
        }
    }
}

// Takes over the caller's reference, which the holder releases on each way out, a throw included.
void MyApp::process(qzCmdMsg* msg)
{
    AutoCleanComInterface<qzCmdMsg> held(msg);
    if (!msg)
        return;
    if (!CmdSenderRoles::mayCommandComeFrom(msg->getMsg(), msg->getSenderRole())) {
        QZ_MANAGER_LOG("command " + std::to_string(msg->getMsg()) + " refused from a peer of role " +
                       std::to_string(msg->getSenderRole()));
        return;
    }
    // A widget number for some kinds and an instance number for others: the opened and closed
    // commands look it up with searchObjInsByID.
    const int number = msg->getWidgetDatabaseID();
    switch (msg->getMsg()) {
    case QZCMD_EXIT:
        exitCommand();
        break;
    case QZCMD_UPDATE_WIDGET:
        m_library.updateWidget(number);
        break;
    case QZCMD_UPDATE_OBJECT_INS:
        m_library.updateObjectIns(number);
        break;
    case QZCMD_START_WIDGET_FAILED:
    case QZCMD_WIDGET_WINDOW_FAILED:
        QZ_MANAGER_LOG("We open thw widget failed");
        throw ToBeImplementedException(L"We open thw widget failed", QZ_SOURCE_FILE, __LINE__);
    case QZCMD_WIDGET_WINDOW_OPENED:
        if (!deferIfBusy(msg))
            instanceOpenedCommand(number);
        break;
    case QZCMD_THUMBNAIL_UPDATED:
        if (!deferIfBusy(msg) && m_results)
            m_results->onThumbnailSaved(number);
        break;
    case QZCMD_WIDGET_CLOSED:
    case QZCMD_WIDGET_WINDOW_CLOSED:
        // Without a manager window there is no view to remove, so the command is not even queued.
        // The opened command is queued regardless, because it also reloads the desktop group.
        if (getManagerViews() && !deferIfBusy(msg))
            instanceClosedCommand(number);
        break;
    case QZCMD_SHOW_ADD_WIDGET_WINDOW:
        showAddWidgetWindowCommand();
        break;
    case QZCMD_SHOW_MANAGER_WINDOW:
        showManagerWindow();
        break;
    case QZCMD_ADD_WIDGET_BY_LINK:
        linkCommand(msg);
        break;
    default:
        break;
    }
}

void MyApp::exitCommand()
{
    if (m_managerWindow)
        m_managerWindow->Destroy();
    if (m_addWidgetWindow)
        m_addWidgetWindow->Destroy();
    // Called here as well, so that the program ends even when neither window is open.
    quit();
}

void MyApp::instanceOpenedCommand(int instanceId)
{
    AutoCleanComInterface<qzObjectIns> instance(m_library.searchObjInsByID(instanceId));
    if (!instance)
        return;
    // The group and the instance are reloaded before the view is read, so that the window is told
    // of the stored state and not of an older cached one.
    AutoCleanComInterface<qzIGroup> desktop(m_library.getSystemWidgetGroup(ESWGT_DESKTOP));
    if (desktop)
        desktop->reload();
    instance->reload();
    AutoCleanComInterface<qzIView> view(instance->getView());
    qzIManagerViews* views = getManagerViews();
    // The reference goes to the window here, while instanceClosedCommand lends its view and
    // releases it itself.
    if (view && views)
        views->onViewAdded(view.detach());
}

void MyApp::instanceClosedCommand(int instanceId)
{
    AutoCleanComInterface<qzObjectIns> instance(m_library.searchObjInsByID(instanceId));
    if (!instance)
        return;
    instance->reload();
    AutoCleanComInterface<qzIView> view(instance->getView());
    qzIManagerViews* views = getManagerViews();
    if (view && views)
        views->onViewRemoved(view.get());
}

void MyApp::showManagerWindow()
{
    if (!m_managerWindow) {
        m_managerWindow = new qzManagerWindow();
        m_managerWindow->Centre(wxBOTH);
    } else {
        if (m_managerWindow->IsIconized())
            m_managerWindow->Iconize(false);
        m_managerWindow->Centre(wxBOTH);
    }
    if (!m_managerWindow->IsActive())
        m_managerWindow->Raise();
    m_managerWindow->Show();
}

// Turns the link into a request in steps that can each end it: payload, id, server path, server
// address. The user is told only of an unreadable payload; a link without an id is ignored, and
// the other refusals are logged.
void MyApp::linkCommand(qzCmdMsg* msg)
{
    std::string link;
    try {
        link = msg->getCustomizeStringData(true).str();
    } catch (const std::exception& error) {
        QZ_MANAGER_LOG(std::string("widget link unreadable: ") + error.what());
        showLinkPayloadError();
        return;
    }
    const std::optional<std::string> id = WidgetLink::idOf(link);
    if (!id)
        return;
    const std::optional<std::string> path = WidgetLink::serverPath(*id);
    if (!path) {
        QZ_MANAGER_LOG("widget link refused: " + link);
        return;
    }
    const std::string url = CCfgFile::serverUrl(path->c_str());
    if (url.empty()) {
        QZ_MANAGER_LOG("no usable server set: widget link not followed");
        return;
    }
    AutoCleanComInterface<qzDownloadWidgetInfoTask> task(new qzDownloadWidgetInfoTask(0));
    task->setURL(url);
    task->setRequestType(qzCommonDownloadTask::GET);
    followLink(task.get());
}

// Following the same link again does nothing while its task is queued or the window still waits
// for it. A different link reuses the open window, which then waits for the new task.
void MyApp::followLink(qzDownloadWidgetInfoTask* task)
{
    if (!m_downloadManager || m_downloadManager->hasTask(task))
        return;
    if (m_addWidgetWindow) {
        AutoCleanComInterface<qzDownloadWidgetInfoTask> waited = m_addWidgetWindow->getWaitedTask();
        if (waited && waited->isSameAs(task))
            return;
    }
    qzAddWidgetWindow* window = m_addWidgetWindow ? m_addWidgetWindow : openAddWidgetWindow();
    // The result returns under this id, by which forwardToWindow finds the window. The window is
    // set waiting before the task is queued, so a quick answer cannot come too early.
    task->setEventId(window->GetId());
    window->waitForTask(task);
    // This reference is for the queue, since linkCommand releases its own on return.
    task->addRef();
    m_downloadManager->addTask(-1, task, false);
    window->Show();
}

// Call it only while no add-widget window is open, as the pointer is overwritten. The window is
// not shown yet; the callers do that.
qzAddWidgetWindow* MyApp::openAddWidgetWindow()
{
    m_addWidgetWindow = new qzAddWidgetWindow(*this);
    return m_addWidgetWindow;
}

void MyApp::showAddWidgetWindowCommand()
{
    if (!m_addWidgetWindow)
        openAddWidgetWindow();
    else if (m_addWidgetWindow->IsIconized())
        m_addWidgetWindow->Restore();
    m_addWidgetWindow->CentreOnScreen(wxBOTH);
    if (!m_addWidgetWindow->IsActive())
        m_addWidgetWindow->Raise();
    m_addWidgetWindow->Show();
}
