/*
 * Runs one host process per shown instance and supervises it. startWidgetProcess puts a control
 * into m_hosts; a control that is closed or replaced leaves the map and goes to m_closing if its
 * process may still have to end. Two thread timers do the rest: the watchdog pings or reports the
 * hosts in m_hosts, the closing timer drops ended hosts from m_closing and kills those that
 * overstay. Each container owns one reference to its controls, and a started control holds its
 * instance, which keeps the map's raw instance keys valid. The timers fire only while the creating
 * thread dispatches messages.
 */
#include "deskhub/qzShowWidget.h"

#include "deskhub/WidgetErrorDialog.h"
#include "deskhub/qzWidgetProcessControl.h"

#include "share/AutoCleanComInterface.h"
#include "toolkit/qzException.h"
#include "share/CErrLog.h"
#include "share/Utf8StringRet.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzEmbedWidget.h"
#include "share/qzIGroup.h"
#include "share/qzIView.h"
#include "share/qzIViewVector.h"
#include "share/qzLibrary.h"
#include "share/qzObjectIns.h"
#include "share/qzWebWidget.h"
#include "share/qzWidget.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace {
const wchar_t kSource[] = L".\\qzShowWidget";
// The object made last. A timer callback gets no object pointer, so timerProc finds its target
// here.
qzShowWidget* s_active = nullptr;

// Controls held for the length of a pass that may change the containers they came from.
class HeldControls
{
public:
    explicit HeldControls(std::vector<qzWidgetProcessControl*> controls) : m_controls(std::move(controls))
    {
        for (auto* control : m_controls)
            control->AddRef();
    }
    ~HeldControls()
    {
        for (auto* control : m_controls)
            control->Release();
    }
    const std::vector<qzWidgetProcessControl*>& get() const { return m_controls; }

private:
    // An own copy of the pointers, so the destructor releases exactly those the constructor added
    // a reference to.
    std::vector<qzWidgetProcessControl*> m_controls;
};

}  // namespace

qzShowWidget& qzShowWidget::instance()
{
    // An object made explicitly takes precedence; otherwise the static one is built, and its
    // constructor sets s_active.
    if (s_active)
        return *s_active;
    static qzShowWidget processWide;
    return processWide;
}

qzShowWidget::qzShowWidget()
{
    s_active = this;
    // Without a window SetTimer ignores the id passed in and returns a new one. The stored ids are
    // how timerProc tells the two timers apart, as both have the same period and callback.
    m_closingTimer = SetTimer(nullptr, 0, TimerPeriodMs, &qzShowWidget::timerProc);
    m_watchdogTimer = SetTimer(nullptr, 0, TimerPeriodMs, &qzShowWidget::timerProc);
}

qzShowWidget::~qzShowWidget()
{
    // Both go: a thread timer firing for a gone object would crash.
    KillTimer(nullptr, m_closingTimer);
    KillTimer(nullptr, m_watchdogTimer);
    // A later object may have taken over s_active; its entry is left alone.
    if (s_active == this)
        s_active = nullptr;
}

void CALLBACK qzShowWidget::timerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    if (!s_active)
        return;
    // Exceptions end here because they must not unwind through the system's message dispatch.
    try {
        if (id == s_active->m_closingTimer)
            s_active->onClosingTimer();
        else if (id == s_active->m_watchdogTimer)
            s_active->onWatchdogTimer();
    } catch (const std::exception& e) {
        CErrLog::Write(kSource, __LINE__, L"Widget host supervision failed: " + qzExceptionText(e));
    } catch (...) {
        CErrLog::Write(kSource, __LINE__, std::wstring(L"Widget host supervision failed"));
    }
}

int qzShowWidget::getCurrentDesktopNo()
{
    return m_workstation ? m_workstation() : -1;
}

bool qzShowWidget::showEmbedWidget(qzEmbedWidget* widget, qzObjectIns* shown, bool keepPosition, bool notify)
{
    return startWidgetProcess(widget, shown, keepPosition, notify);
}

bool qzShowWidget::showWebWidget(qzWebWidget* widget, qzObjectIns* shown, bool keepPosition, bool notify)
{
    return startWidgetProcess(widget, shown, keepPosition, notify);
}

bool qzShowWidget::getDefaultPosition(int& x, int& y)
{
    POINT at = m_cascade.next(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    x = at.x;
    y = at.y;
    return true;
}

void qzShowWidget::sendToManager(int kind, int number)
{
    if (m_library)
        qzSendCmdMsg(m_library->getCommChannel(), static_cast<EnumQZCmdMsg>(kind), number, false);
}

// Starts the new host before touching an older one, so a failed start leaves the older host
// supervised in m_hosts. A null shown uses up a cascade position and then fails in
// startHostProcess, which the manager is told if widget is given.
bool qzShowWidget::startWidgetProcess(qzWidget* widget, qzObjectIns* shown, bool keepPosition, bool notify)
{
    if (!keepPosition || !shown) {
        int x = 0, y = 0;
        getDefaultPosition(x, y);
        const int desktop = getCurrentDesktopNo();
        // A record that already has this place and desktop is not saved again.
        if (shown && (shown->getDesktopNo() != desktop || shown->getX() != x || shown->getY() != y)) {
            shown->setX(x);
            shown->setY(y);
            shown->setDesktopNo(desktop);
            shown->save(false);
        }
    }
    // Begins with a count of one; that reference passes to m_hosts below or is dropped on failure.
    auto* control = new qzWidgetProcessControl(m_library);
    if (!control->startHostProcess(shown, notify)) {
        control->Release();
        if (widget)
            sendToManager(QZCMD_START_WIDGET_FAILED, widget->getDatabaseID());
        return false;
    }
    // The replaced host is left to the closing timer, which kills it after CloseGraceMs if it has
    // not ended by then.
    auto existing = m_hosts.find(shown);
    if (existing != m_hosts.end())
        moveToClosing(existing->second);  // one host per instance
    m_hosts[shown] = control;
    return true;
}

// The caller's reference moves into m_closing with the pointer: nothing is added here, and the
// caller must not release it afterwards. The time set here starts the grace period.
void qzShowWidget::moveToClosing(qzWidgetProcessControl* control)
{
    control->closeRequestTime = GetTickCount();
    m_closing.push_back(control);
}

// The caller must hold its own reference to shown: releasing the control can drop the control's,
// and shown is used again for the manager's message. The result concerns only that message, so
// with notify false it is false even when a host was closed.
bool qzShowWidget::closeWidget(qzObjectIns* shown, bool notify)
{
    auto found = m_hosts.find(shown);
    if (found != m_hosts.end()) {
        qzWidgetProcessControl* control = found->second;
        // Out of the map before anything is sent, so the watchdog no longer judges a host that is
        // being closed.
        m_hosts.erase(found);
        // Read before the send: a host that ends while handling the command still goes through
        // m_closing, and a later tick releases it.
        const bool alive = !control->hasEnded();
        // Waiting is only for a host that has attached: one still starting would block the GUI thread for the
        // whole connect time, and the closing timer ends it if it never reads the command.
        if (control->channel)
            qzSendCmdMsg(control->channel, notify ? QZCMD_CLOSE_WIDGET : QZCMD_REMOVE_WIDGET, shown->getDatabaseID(),
                        alive && control->channel->isConnected());
        if (control->channel && alive)
            moveToClosing(control);
        else
            control->Release();
    }
    qzCmdMsgDuplexChannel* main = m_library ? m_library->getCommChannel() : nullptr;
    if (notify && main && main->isConnected())
        return qzSendCmdMsg(main, QZCMD_WIDGET_CLOSED, shown->getDatabaseID(), false);
    return false;
}

void qzShowWidget::onClosingTimer()
{
    for (auto it = m_closing.begin(); it != m_closing.end();) {
        qzWidgetProcessControl* control = *it;
        // A host killed below is normally dropped here on a later tick, once its process handle
        // reports the end.
        if (!control->channel || control->hasEnded()) {
            it = m_closing.erase(it);
            control->Release();
            continue;
        }
        // The unsigned difference survives a wrap of the tick count: a request at 0xFFFFFF00
        // checked at 0x00000100 gives 512 ms. A host asked at 1000 and checked at 5000, 10000 and
        // 15000 is killed at the third check, as 14000 exceeds 10000.
        if (GetTickCount() - control->closeRequestTime > CloseGraceMs)
            control->terminateHost();
        ++it;
    }
}

void qzShowWidget::onWatchdogTimer()
{
    // An answered error dialog can restart or close a widget and so change m_hosts, which is why
    // the loop walks a copy and looks each control up again.
    std::vector<qzWidgetProcessControl*> watched;
    for (auto& entry : m_hosts)
        watched.push_back(entry.second);
    HeldControls held(watched);
    for (qzWidgetProcessControl* control : held.get()) {
        // A restart during this pass replaces entries.
        auto current = m_hosts.find(control->instance);
        // Passes over a control that has left the map or was replaced, and one whose dialog is
        // still open, so a host gets one dialog at a time.
        if (current == m_hosts.end() || current->second != control || control->dialogState != 0)
            continue;
        // A host is given its first heartbeat's time from when it attached, however long its start took.
        if (!control->attached) {
            // A host connected by now counts its silence from this moment. One still starting
            // waits for the next tick, and one that ended before attaching falls through to be
            // reported as ended.
            if (control->channel && control->channel->isConnected()) {
                control->attached = true;
                control->lastHeartbeat = GetTickCount();
            } else if (control->isHostAlive()) {
                continue;
            }
        }
        const DWORD since = GetTickCount() - control->lastHeartbeat;
        switch (watchdogDecision(since, !control->isHostAlive())) {
        case EWA_DIALOG_ENDED: showErrorDialog(control, 1); break;
        case EWA_DIALOG_SILENT: showErrorDialog(control, 2); break;
        case EWA_WAIT: break;
        case EWA_PING: qzSendCmdMsg(control->channel, QZCMD_PING_WIDGET_HOST, 0, false); break;
        }
    }
}

// State 1 is the dialog for an ended host, 2 the one for a silent host; handleHeartbeat closes
// only the latter by itself.
void qzShowWidget::showErrorDialog(qzWidgetProcessControl* control, int state)
{
    if (control->instance)
        control->instance->reload();
    // Set before the dialog is made, so a watchdog tick dispatched meanwhile skips this control.
    control->dialogState = state;
    int answered = 0;
    control->dialog = WidgetErrorDialog::create(control, state, answered);
    // A choice already made when create returns is carried out here; the close box runs no
    // command.
    if (answered != 0 && answered != WidgetErrorDialog::CloseBox)
        onDialogCommand(control, answered);
}

void qzShowWidget::onDialogCommand(qzWidgetProcessControl* control, int command)
{
    // Restarting or closing can release the map's reference, which may be the last; this one keeps
    // the control valid until its dialog is gone.
    control->AddRef();
    if (command == WidgetErrorDialog::Restart) {
        restartWidgetProcess(control);
    } else if (command == WidgetErrorDialog::CloseWidget) {
        if (control->instance)
            control->instance->setShown(false, true);
        if (control->channel)
            control->terminateHost();
    } else if (command == WidgetErrorDialog::WidgetFine) {
        // The watchdog measures the silence anew from here.
        control->lastHeartbeat = GetTickCount();
    }
    closeDialog(control);
    control->Release();
}

void qzShowWidget::closeDialog(qzWidgetProcessControl* control)
{
    // DestroyWindow runs the dialog's message handling before it returns; the extra reference
    // keeps the control valid for the assignments after it.
    control->AddRef();
    if (control->dialog && IsWindow(control->dialog))
        DestroyWindow(control->dialog);
    control->dialog = nullptr;
    control->dialogState = 0;
    control->Release();
}

void qzShowWidget::restartWidgetProcess(qzWidgetProcessControl* control)
{
    if (!control || !control->instance)
        return;
    // If the fresh host cannot be started, the old control and its map entry stay as they are.
    auto* fresh = new qzWidgetProcessControl(m_library);
    if (!fresh->startHostProcess(control->instance, false)) {
        fresh->Release();
        return;
    }
    qzObjectIns* shown = control->instance;
    auto found = m_hosts.find(shown);
    // Usually the control itself; a dialog left open over an older host finds the newer one in its place, which
    // must still end rather than run on unwatched.
    if (found != m_hosts.end()) {
        qzWidgetProcessControl* replaced = found->second;
        if (replaced->isHostAlive()) {
            // The kill need not be complete on return, so the control waits in m_closing until its
            // process is seen to have ended.
            replaced->terminateHost();
            moveToClosing(replaced);
        } else {
            replaced->Release();
        }
    }
    // The key stays valid even if the replaced control has just let go of the instance, because
    // fresh holds its own reference.
    m_hosts[shown] = fresh;
}

void qzShowWidget::handleHeartbeat(qzCmdMsg* msg)
{
    // A heartbeat carries the host's process id in the field that otherwise holds a database id.
    const DWORD pid = static_cast<DWORD>(msg->getWidgetDatabaseID());
    for (auto& entry : m_hosts) {
        qzWidgetProcessControl* control = entry.second;
        // Only the host's own channel may speak for its process id.
        if (control->processInfo.dwProcessId != pid || control->channel != msg->getSourceChannel())
            continue;
        control->lastHeartbeat = GetTickCount();
        control->attached = true;
        // A sign of life answers the dialog about a silent host, not one about an ended host.
        if (control->dialogState == 2)
            closeDialog(control);
        return;
    }
}

void qzShowWidget::handleWindowClosed(qzCmdMsg* msg)
{
    if (!m_library)
        return;
    // Holds the instance through closeWidget, which still uses it after the control may be gone.
    AutoCleanComInterface<qzObjectIns> shown(m_library->searchObjInsByID(msg->getWidgetDatabaseID(), nullptr));
    if (!shown)
        return;
    auto found = m_hosts.find(shown);
    // Only the host that shows the instance may report its window closed.
    if (found != m_hosts.end() && found->second->channel != msg->getSourceChannel())
        return;
    closeWidget(shown, false);
}

void qzShowWidget::onDesktopCommand(qzCmdMsg* msg)
{
    if (!msg)
        return;
    // Takes over the caller's reference, so msg is released on every later return and also when a
    // handler throws.
    AutoCleanComInterface<qzCmdMsg> held(msg);
    if (!m_library)
        return;
    const int number = msg->getWidgetDatabaseID();
    // A host runs the widgets' own code: it may not have widgets shown or records reloaded. Commands made in
    // this process carry no channel.
    const int kind = msg->getMsg();
    const bool fromHostChannel = msg->getSourceChannel() && msg->getSourceChannel() != m_library->getCommChannel();
    if (fromHostChannel && (kind == QZCMD_UPDATE_WIDGET || kind == QZCMD_UPDATE_OBJECT_INS ||
                            kind == QZCMD_SHOW_WIDGET || kind == QZCMD_SHOW_OBJECT_INS))
        return;
    switch (kind) {
    case QZCMD_UPDATE_WIDGET:
        m_library->updateWidget(number);
        break;
    case QZCMD_UPDATE_OBJECT_INS:
        m_library->updateObjectIns(number);
        break;
    case QZCMD_SHOW_WIDGET: {
        AutoCleanComInterface<qzWidget> widget(m_library->searchWidgetByID(number, nullptr));
        if (widget) {
            widget->reload();
            widget->show(nullptr, true);
        }
        break;
    }
    case QZCMD_SHOW_OBJECT_INS: {
        AutoCleanComInterface<qzObjectIns> shown(m_library->searchObjInsByID(number, nullptr));
        if (shown)
            shown->setShown(true, true);
        break;
    }
    case QZCMD_WIDGET_WINDOW_CLOSED:
        handleWindowClosed(msg);
        break;
    case QZCMD_WIDGET_HOST_ALIVE:
        handleHeartbeat(msg);
        break;
    default:
        break;  // QZCMD_WIDGET_WINDOW_FAILED included: the watchdog reports the host when it ends
    }
}

// Shows a workstation's widgets on the first call for it; later calls only pass the number to the
// library. Indexes outside 0 to 6 reach the library too but show nothing.
void qzShowWidget::showWorkstationWidgets(int index)
{
    if (m_library)
        m_library->setCurrentDesktopNo(index);
    if (index < 0 || index >= 7 || m_shownWorkstations[index] || !m_library)
        return;
    // Set before the group is fetched, so a workstation without one is not tried again.
    m_shownWorkstations[index] = true;
    AutoCleanComInterface<qzIGroup> group(m_library->getSystemWidgetGroup(ESWGT_DESKTOP));
    if (!group)
        return;
    qzIViewVector views;
    group->getViews(views);
    const int current = getCurrentDesktopNo();
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    for (qzIView* view : views) {
        qzObjectIns* shown = view->getObjectIns();
        if (!shown || m_hosts.count(shown))
            continue;
        // A window never sized yet counts as the point where it stands.
        RECT rect{shown->getX(), shown->getY(), shown->getX() + std::max(shown->getWidth(), 1),
                  shown->getY() + std::max(shown->getHeight(), 1)};
        // An instance at (100, 200) without a size is tested as the rectangle from (100, 200) to
        // (101, 201).
        if (!liesOnWorkstation(rect, shown->getDesktopNo(), current, hasStrip(), width, height))
            continue;
        qzWidget* widget = view->getWidget();
        if (widget)
            widget->show(shown, false);
    }
    views.releaseAll();
}

void qzShowWidget::saveShownInstances()
{
    if (m_hosts.empty() || !m_library)
        return;
    // Each close erases its map entry: walk a copy that holds the instances.
    std::vector<AutoCleanComInterface<qzObjectIns>> shown;
    for (auto& entry : m_hosts)
        shown.emplace_back(entry.first, true);
    m_library->beginDatabase();
    for (auto& each : shown)
        each->setShown(false, false);
    m_library->commitDatabase();
}

// Moves both containers' references into one vector before releasing any, so neither is left
// pointing at a released control.
void qzShowWidget::endAllHosts()
{
    std::vector<qzWidgetProcessControl*> all;
    for (auto& entry : m_hosts)
        all.push_back(entry.second);
    all.insert(all.end(), m_closing.begin(), m_closing.end());
    m_hosts.clear();
    m_closing.clear();
    for (qzWidgetProcessControl* control : all) {
        control->terminateHost();
        // TerminateProcess only begins the end. The wait, at most five seconds per host, lets the
        // process finish before its control is released.
        if (control->processInfo.hProcess)
            WaitForSingleObject(control->processInfo.hProcess, 5000);
        control->Release();
    }
}

void onDesktopCommand(qzCmdMsg* msg)
{
    // A failing command ends as a log entry here instead of throwing into the code that delivered
    // it.
    try {
        qzShowWidget::instance().onDesktopCommand(msg);
    } catch (const std::exception& e) {
        CErrLog::Write(kSource, __LINE__, L"A desktop command failed: " + qzExceptionText(e));
    } catch (...) {
        CErrLog::Write(kSource, __LINE__, std::wstring(L"A desktop command failed"));
    }
}
