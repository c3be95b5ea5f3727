/*
 * Runs one widget host process from start to end. OnInit sets up crash reports, logging, COM and
 * GDI+, reads the arguments, attaches to the parent's channel and shows one widget instance. From
 * then on one timer tells the parent that the host is alive and another checks that the parent
 * still is, while commands from the channel enter through process. When m_widgets reports that it
 * is empty, requestExit ends the main loop and OnExit takes things down in an order that matters.
 */
#include "tilehost/MyApp.h"

#include "tilehost/HostArguments.h"
#include "tilehost/HostLog.h"
#include "tilehost/HostMessageBox.h"
#include "tilehost/HostSkin.h"
#include "tilehost/CBaseWnd.h"
#include "tilehost/MyAppTraits.h"

#include "crashrpt/CrashRpt.h"
#include "crashrpt/crInstallForProgram.h"
#include "crashrpt/crReportWithoutException.h"
#include "share/AutoCleanComInterface.h"
#include "share/CCfgFile.h"
#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/GlobalPath.h"
#include "share/Utf8StringRet.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzLibrary.h"
#include "share/qzObjectIns.h"
#include "share/qzWidget.h"
#include "toolkit/qzRenderer.h"

#include <gdiplus.h>
#include <objbase.h>
#include <exception>
#include <wx/image.h>
#include <wx/log.h>

namespace {
const wchar_t kSource[] = L".\\tilehost";
// Both timers send their events to this object, so the ids decide which handler a tick reaches.
const int kHeartbeatTimerId = 1001;
const int kParentTimerId = 1002;
}  // namespace

wxIMPLEMENT_APP(MyApp);

MyApp::MyApp() : m_heartbeat(this, kHeartbeatTimerId), m_parentCheck(this, kParentTimerId)
{
    m_widgets.setOnEmpty([this] { requestExit(); });
}

MyApp::~MyApp()
{
    m_heartbeat.Stop();
    m_parentCheck.Stop();
    // The library holds a plain pointer to m_widgets, so it is taken back before the members are
    // destroyed.
    if (m_library)
        m_library->setShowWidgetCallbacks(nullptr);
    // Also when OnInit failed and OnExit never ran: a report asked for is written before the process ends.
    crUninstall();
}

bool MyApp::installCrashReporter()
{
    // Zero means success here; any other result stops the start.
    if (crInstallForProgram(L"OrvoMura widget", L"0,9,5,1735-BETA", &CErrLog::GetLogFileName) == 0)
        return true;
    wchar_t reason[1001] = {};
    // The buffer is zeroed and one character longer than the length passed, so the text stays
    // terminated.
    crGetLastErrorMsgW(reason, 1000);
    wxLogError(L"错误处理系统安装失败%s", reason);
    return false;
}

bool MyApp::startGdiplus()
{
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr) == Gdiplus::Ok)
        return true;
    // A zero token marks GDI+ as not started, and OnExit then skips its shutdown.
    m_gdiplusToken = 0;
    hostMessageBox(L"We can not start up the GDIplus, so the program have to stop.", L"System Error", MB_OK);
    return false;
}

void MyApp::loadCursors()
{
    HINSTANCE module = GetModuleHandleW(nullptr);
    hostSkin().handUp = LoadCursorW(module, L"CUR_HANDUP");
    hostSkin().handDown = LoadCursorW(module, L"CUR_HANDDOWN");
}

bool MyApp::OnInit()
{
    // Installed first, so that a fault in the rest of the start can already be reported.
    if (!installCrashReporter())
        return false;
    wxInitAllImageHandlers();
    // wx would otherwise end the loop when its last top-level window is deleted; here requestExit
    // decides that.
    SetExitOnFrameDelete(false);
    CBaseWnd::SetFaultHandler(&MyApp::reportHandlerFault);
    CErrLog::AutoGenRandomFileName(nullptr);
    CoInitialize(nullptr);
    loadCursors();
    if (!startGdiplus())
        return false;
    const std::vector<std::wstring> args = currentProcessArguments();
    std::optional<HostArguments> parsed = parseHostArguments(args);
    if (!parsed) {
        hostLog(kSource, __LINE__,
                L"The number of running arguments are not valid, Please restart! \n Arguments: " +
                    std::to_wstring(args.size()));
        return false;
    }
    hostLog(kSource, __LINE__, L"Init arguments checking passed\n");
    GlobalPath::initAppPath();
    // The program folder is asked for only after initAppPath has run.
    fillHostSkinPaths(hostSkin(), GlobalPath::getProgramFolder());
    if (!m_library)
        m_library.reset(new qzWidgetLibrary());
    // The library and m_widgets are joined in both directions before initialize, so the callbacks
    // are in place from the first use.
    m_widgets.setLibrary(m_library.get());
    m_library->setShowWidgetCallbacks(&m_widgets);
    m_library->initialize(ELR_HOST, parsed->channelName.c_str());
    qzCmdMsgDuplexChannel* parent = getParentChannel();
    if (!parent) {
        hostLog(kSource, __LINE__, L"No channel to the desktop program: " + convertUtf8ToWstring(parsed->channelName));
        return false;
    }
    parent->setCmdProcess(this);
    Bind(wxEVT_TIMER, &MyApp::sendHeartbeat, this, kHeartbeatTimerId);
    Bind(wxEVT_TIMER, &MyApp::checkParent, this, kParentTimerId);
    // The handlers are bound before this call starts the heartbeat timer, so no tick is lost.
    beatAtAttach();
    m_parentCheck.Start(ParentCheckMs);
    return showInstance(parsed->instanceId, parsed->notify);
}

bool MyApp::showInstance(long id, bool notify)
{
    AutoCleanComInterface<qzObjectIns> instance(m_library->searchObjInsByID(static_cast<int>(id), nullptr));
    if (!instance) {
        const std::wstring line = hostLogLine(kSource, __LINE__, L"我们找不到你需要的widget,请重新尝试。");
        hostMessageBox(line, L"系统错误", MB_OK | MB_ICONERROR);
        CErrLog::Write(line);
        crReportWithoutException();
        return false;
    }
    hostLog(kSource, __LINE__, L"Try to open the widget now\n");
    AutoCleanComInterface<qzWidget> widget(instance->getWidget());
    bool shown = widget && widget->show(instance, notify);
    // A true answer from show is not enough: m_widgets must also report no failed opening and at
    // least one window.
    if (!shown || m_widgets.lastOpenFailed() || m_widgets.getWidgetWindowCount() == 0) {
        hostLog(kSource, __LINE__, L"The widget window could not be opened");
        return false;
    }
    return true;
}

int MyApp::OnRun()
{
    // The last window may have closed before the loop started.
    if (m_exitRequested)
        return 0;
    m_loopRunning = true;
    int code = wxApp::OnRun();
    m_loopRunning = false;
    return code;
}

void MyApp::requestExit()
{
    // The flag is set in both cases: before the loop runs there is nothing to exit, and OnRun
    // reads the flag and returns at once.
    m_exitRequested = true;
    if (m_loopRunning)
        ExitMainLoop();
}

int MyApp::OnExit()
{
    // The timers stop first, so no tick can use the channel or the windows while they are taken
    // down.
    m_heartbeat.Stop();
    m_parentCheck.Stop();
    // The windows still hold GDI+ pictures and the browser control: they go before both are shut down.
    m_widgets.destroyAllWindows();
    qzGetRenderer().freeGraphicsStorage();
    if (m_gdiplusToken)
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
    m_gdiplusToken = 0;
    CoUninitialize();
    crUninstall();
    CErrLog::DeleteLogFile(false);
    return wxApp::OnExit();
}

bool MyApp::OnExceptionInMainLoop()
{
    // A fault in one handler must not take the widget off the desktop.
    try {
        // wx calls this from inside its catch block, so the current exception can be thrown again
        // to learn its type.
        throw;
    } catch (const std::exception& fault) {
        reportHandlerFault(fault.what());
    } catch (...) {
        reportHandlerFault("an exception of unknown type");
    }
    // True keeps the main loop running.
    return true;
}

void MyApp::OnUnhandledException()
{
    // Ends silently: no box over the desktop.
}

wxAppTraits* MyApp::CreateTraits()
{
    // wx takes ownership of the returned object and deletes it.
    return new MyAppTraits();
}

qzCmdMsgDuplexChannel* MyApp::getParentChannel() const
{
    return m_library ? m_library->getChannel(0) : nullptr;
}

qzCmdMsgDuplexChannel* MyApp::getManagerChannel() const
{
    return m_library ? m_library->getChannel(1) : nullptr;
}

void MyApp::sendHeartbeat(wxTimerEvent&)
{
    // The number of this command is the process id, which tells the receiver which host is alive.
    const bool sent =
        qzSendCmdMsg(getParentChannel(), QZCMD_WIDGET_HOST_ALIVE, static_cast<int>(GetCurrentProcessId()), false);
    // The first beat that gets through moves the timer from the attach retry period to
    // HeartbeatMs; later beats leave it running as it is.
    if (sent && !m_firstBeatSent) {
        m_firstBeatSent = true;
        m_heartbeat.Start(HeartbeatMs);
    }
}

void MyApp::beatAtAttach()
{
    // The desktop learns of the host as soon as the channel is up, not one period later; until the hello
    // is through the beat is retried soon.
    wxTimerEvent none;
    // sendHeartbeat ignores its event, so an empty one will do. If it succeeds it has already
    // started the timer, and only a failure needs the retry period.
    sendHeartbeat(none);
    if (!m_firstBeatSent)
        m_heartbeat.Start(AttachBeatRetryMs);
}

void MyApp::answerPing()
{
    wxTimerEvent none;
    sendHeartbeat(none);
    // Starting a running timer again resets it, so the next beat comes a full period after this
    // answer.
    m_heartbeat.Start(HeartbeatMs);
}

void MyApp::checkParent(wxTimerEvent&)
{
    qzCmdMsgDuplexChannel* parent = getParentChannel();
    // A missing channel does not count as a dead parent; only an existing channel whose peer is
    // gone closes the widgets.
    if (!parent || parent->isPeerAlive())
        return;
    hostLog(kSource, __LINE__, L"Terminate the widget process by parent is dead event");
    // Closing the widgets is what ends the process: once m_widgets is empty it calls requestExit.
    m_widgets.closeAllWidgets(false);
}

void MyApp::process(qzCmdMsg* msg)
{
    processHostCommand(msg, *this);
}

void MyApp::updateWidget(int id)
{
    if (m_library)
        m_library->updateWidget(id);
}

void MyApp::updateObjectIns(int id)
{
    if (m_library)
        m_library->updateObjectIns(id);
}

void MyApp::closeAllWidgets()
{
    m_widgets.closeAllWidgets(false);
}

void MyApp::closeInstance(int id, bool keepInDatabase)
{
    if (!m_library)
        return;
    AutoCleanComInterface<qzObjectIns> instance(m_library->searchObjInsByID(id, nullptr));
    // An id that the library does not find is ignored.
    if (instance)
        instance->setShown(false, keepInDatabase);
}

// Faults from window handlers and from the main loop both end here; each is logged and reported,
// and the host goes on running.
void MyApp::reportHandlerFault(const char* what)
{
    hostLog(kSource, __LINE__, L"A message handler failed: " + convertUtf8ToWstring(what ? what : ""));
    crReportWithoutException();
}
