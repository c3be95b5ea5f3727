/*
 * Runs the desktop program from start to end through one application object. Initialize makes the
 * checks, the library, the windows and the hooks in order, Run pumps messages, and Cleanup frees
 * what is left. Timers without a window and the message loop both hand waiting commands to the
 * library, so all of this depends on the thread that pumps messages. Quit and a failed start-up
 * destroy the windows but not their objects, which live until Cleanup.
 */
#include "deskhub/TLXApp.h"

#include "deskhub/AppLogSource.h"

#include <exception>
#include <initializer_list>

#include "crashrpt/CrashRpt.h"
#include "crashrpt/crInstallForProgram.h"
#include "deskhub/ButtonBar.h"
#include "deskhub/DeskExceptionGuard.h"
#include "deskhub/DesktopSearchWnd.h"
#include "deskhub/ExitErrorCode.h"
#include "deskhub/IWidgetHostSupervision.h"
#include "deskhub/OperTipWnd.h"
#include "deskhub/ProgramLauncher.h"
#include "deskhub/ShellChecks.h"
#include "deskhub/ShellHooks.h"
#include "deskhub/ShrinkWstWnd.h"
#include "deskhub/SwitchingWndMnr.h"
#include "deskhub/SystemMetrics.h"
#include "deskhub/SystemShellActions.h"
#include "deskhub/WstTileComposer.h"
#include "share/CCfgFile.h"
#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/DeskMessages.h"
#include "share/DeskWindows.h"
#include "share/GlobalPath.h"
#include "share/Utf8StringRet.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzLibrary.h"
#include "share/qzStatistic.h"

namespace {

const int AcceleratorTable = 109;

}  // namespace

// Built on the first call. The timer and channel callbacks are static and carry no object pointer,
// so they reach the application through here.
TLXApp& TLXApp::Instance()
{
    static TLXApp app;
    return app;
}

TLXApp::TLXApp() = default;
// Matters when Cleanup has not already emptied switching_. The wait of 0 only asks whether the
// thread has ended.
TLXApp::~TLXApp()
{
    // A manager whose thread never ended is left to the process's end rather than freed under it.
    if (switching_ && switching_->GetThread() && WaitForSingleObject(switching_->GetThread(), 0) != WAIT_OBJECT_0)
        switching_.release();
}

void TLXApp::SetWidgetHostSupervision(IWidgetHostSupervision* supervision) { Instance().supervision_ = supervision; }

std::wstring TLXApp::skinFolder() { return GlobalPath::getProgramFolder() + L"\\Image\\"; }

bool TLXApp::checkSingleInstance(bool show)
{
    // Either sign is enough: if the lock is obtained but a strip is found, another program still
    // counts as running.
    const bool locked = instanceLock_.Acquire();
    HWND strip = findShrinkWindow();
    if (locked && !strip)
        return false;
    if (show) {
        // The running program may be starting still, or hung: it is not waited for.
        DWORD_PTR ignored = 0;
        // The bar's message is sent and waits at most 5 seconds, or gives up early on a hung
        // window; the strip's message is posted and returns at once.
        if (HWND bar = findButtonBar())
            SendMessageTimeoutW(bar, WM_DESK_SHOW_BUTTON_BAR, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
        if (strip)
            PostMessageW(strip, WM_DESK_SHOW_STRIP, 0, 0);
        setExitErrorCode(104);
    }
    return true;
}

// The order matters. The instance check comes first, so a second start touches neither the shell
// nor the library. The library comes before the bar and the strip, which receive its pointer, and
// the strip comes before the switching manager, which is handed to it.
bool TLXApp::Initialize()
{
    if (checkSingleInstance(true))
        return false;
    SystemShellActions shellActions;
    ShellChecks checks(shellActions);
    checks.checkShell();
    int code = 0;
    if (!checks.checkSystem(code)) {
        setExitErrorCode(code);
        return false;
    }
    if (CCfgFile::CheckConfigFile() == 0) {
        setExitErrorCode(123);
        return false;
    }
    installCrashReporter();
    CErrLog::AutoGenRandomFileName(nullptr);
    // Stands as the exit code while start-up is under way; a failing step may replace it with its
    // own, and success sets 0 at the end.
    setExitErrorCode(103);
    CreateLibrary(true);

    HCURSOR previousCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (!previousCursor)
        CErrLog::Write(AppLogSource, __LINE__, GetLastError(), L"SetCursor");

    if (!createTipWindow())
        return failStartup();
    if (!CreateButtonBar())
        return failStartup();
    if (!CreateStrip())
        return failStartup();
    // Switching stays off until the manager, the message permissions and the shell hooks are in
    // place; it is turned on again only after all of them succeed.
    strip_->EnableSwitching(false);
    if (!CreateSwitchingManager())
        return failStartup();
    // Needs the handles of all three windows, so it cannot run before they exist.
    if (getCachedWinOSVer() != 1 &&
        !ShellChecks::allowPrivateMessages(
            ShellChecks::receiversOf(strip_->GetHwnd(), bar_->GetHwnd(), switching_->Window())))
        return failStartup();
    if (supervision_)
        supervision_->showFirstWorkstation(*library_);
    else
        library_->setCurrentDesktopNo(0);
    startCleanupIfDue(_time64(nullptr));
    if (!InstallShellHooks())
        return failStartup();
    strip_->EnableSwitching(true);

    if (previousCursor)
        SetCursor(previousCursor);
    setExitErrorCode(0);
    SetActiveWindow(bar_->GetHwnd());
    return true;
}

// Returns false after logging the reason, but Initialize does not look at the result: the program
// also starts without crash reports.
bool TLXApp::installCrashReporter()
{
    if (crInstallForProgram(L"OrvoMura Desktop", L"0,9,5,1740-BETA", &CErrLog::GetLogFileName,
                            &TLXApp::crashCallback) != 0) {
        wchar_t reason[256] = {};
        crGetLastErrorMsgW(reason, 256);
        CErrLog::Write(AppLogSource, __LINE__, std::wstring(L"crInstallW failed: ") + reason);
        return false;
    }
    return true;
}

bool TLXApp::CreateStrip()
{
    strip_.reset(new (std::nothrow) CShrinkWstWnd());
    if (!strip_) {
        setExitErrorCode(111);
        return false;
    }
    if (!strip_->LoadSkin(skinFolder()) || !strip_->AddConfiguredTiles() || !strip_->CreateStrip(library_))
        return false;
    strip_->SetQuitRoutine([this] { Quit(); });
    strip_->SetSearchToggle([this] { ToggleDesktopSearch(); });
    // The lambda below holds this raw pointer, so the source must be cleared before the strip is
    // freed; Cleanup does so.
    CShrinkWstWnd* strip = strip_.get();
    if (supervision_) {
        IWidgetHostSupervision* supervision = supervision_;
        supervision->setWorkstationSource([strip] { return strip->Current(); });
        strip_->SetWorkstationShown([supervision](int index) { supervision->showWorkstation(index); });
    }
    return true;
}

bool TLXApp::CreateButtonBar()
{
    bar_.reset(new (std::nothrow) CButtonBar(library_));
    if (!bar_) {
        setExitErrorCode(111);
        return false;
    }
    if (!bar_->LoadSkin(skinFolder())) {
        setExitErrorCode(111);
        return false;
    }
    // The routines test supervision_, library_ and strip_ when they are called, not now: the bar
    // is made before the strip, so strip_ is still null here during start-up.
    CButtonBar::Routines routines;
    routines.showSearch = [this] { ShowDesktopSearch(); };
    routines.hideWidgets = [this] {
        if (supervision_ && library_)
            supervision_->saveShownInstances(*library_);
    };
    routines.setDropMode = [this](int mode) {
        if (strip_)
            strip_->SetDragDropMode(mode);
    };
    bar_->SetRoutines(std::move(routines));
    return bar_->CreateBar();
}

// An existing window is shown again. An object whose window is gone is replaced by a new one, and
// one that fails to load or create is dropped, so search_ does not keep a half-made search.
bool TLXApp::ShowDesktopSearch()
{
    if (search_ && search_->GetHwnd()) {
        search_->ShowAgain();
        return true;
    }
    search_.reset(new (std::nothrow) CDesktopSearchWnd());
    if (!search_) {
        setExitErrorCode(111);
        return false;
    }
    if (search_->LoadSkin(skinFolder()) && search_->CreateSearch())
        return true;
    // Left unavailable; a later request tries again.
    search_.reset();
    return false;
}

void TLXApp::ToggleDesktopSearch()
{
    if (search_ && search_->GetHwnd())
        search_->Toggle();
    else
        ShowDesktopSearch();
}

// After a timeout the manager is kept, so a later call waits for the same thread instead of
// starting a second one. The strip gets the pointer only once the window exists.
bool TLXApp::CreateSwitchingManager()
{
    if (!switching_)
        switching_.reset(new (std::nothrow) CSwitchingWndMnr());
    if (!switching_ || !switching_->WaitUntilCreated(SwitchingThreadWaitMs)) {
        setExitErrorCode(111);
        return false;
    }
    if (strip_)
        strip_->SetSwitchingManager(switching_.get());
    return true;
}

bool TLXApp::createTipWindow()
{
    COperTipWnd* tip = COperTipWnd::Instance();
    if (!tip) {
        setExitErrorCode(111);
        return false;
    }
    return tip->LoadSkin(skinFolder()) && tip->CreateTipWindow();
}

// May be called more than once. With false it makes only the statistics and the library; a later
// call with true completes the initialization. A non-zero dispatchTimer_ marks that as done, so a
// further call returns early.
void TLXApp::CreateLibrary(bool initialize)
{
    if (!statistic_) {
        statistic_ = new qzStatistic();
        statistic_->init();
        // A timer without a window gets its id from the system, and that returned id is what
        // KillTimer needs later.
        usageTimer_ = SetTimer(nullptr, 0, UsageIntervalMs, &TLXApp::onUsageTimer);
        usageStartTick_ = GetTickCount();
    }
    if (!library_)
        library_ = new qzLibrary();
    if (!initialize || dispatchTimer_)
        return;
    library_->initialize(ELR_DESKTOP);
    if (qzCmdMsgDuplexChannel* channel = library_->getCommChannel())
        channel->setCmdProcessFunc(&TLXApp::onMainChannelCommand);
    if (supervision_)
        library_->setShowWidgetCallbacks(supervision_->showWidgetCallbacks(*library_));
    dispatchTimer_ = SetTimer(nullptr, 0, DispatchIntervalMs, &TLXApp::onDispatchTimer);
}

// With supervision the message is passed on and not released here; without it, this function
// releases it.
void TLXApp::onMainChannelCommand(qzCmdMsg* msg)
{
    if (!msg)
        return;
    TLXApp& app = Instance();
    if (app.supervision_)
        app.supervision_->onDesktopCommand(msg);
    else
        msg->Release();
}

// False means either that there is no library or that the clean-up is not due yet.
bool TLXApp::startCleanupIfDue(__time64_t now)
{
    if (!library_ || !isCleanupDue(now, library_->getLastCleanupTime()))
        return false;
    launchSweeper();
    library_->setCurrentTimeAsClenaupTime();
    return true;
}

bool TLXApp::InstallShellHooks()
{
    if (!hooks_)
        hooks_.reset(new ShellHooks());
    int code = 0;
    if (hooks_->install(findDesktopListView(), code))
        return true;
    setExitErrorCode(code);
    return false;
}

// Returns true so that Initialize's caller still enters Run: the posted quit message ends the loop
// there, and the normal ending follows.
bool TLXApp::failStartup()
{
    destroyWindows();
    removeHooks();
    PostQuitMessage(0);
    return true;
}

// Destroys windows only. The strip can call Quit through its quit routine, so its object must
// outlive this call.
void TLXApp::destroyWindows()
{
    if (search_ && search_->GetHwnd())
        DestroyWindow(search_->GetHwnd());
    if (bar_ && bar_->GetHwnd())
        DestroyWindow(bar_->GetHwnd());
    if (strip_ && strip_->GetHwnd())
        DestroyWindow(strip_->GetHwnd());
    if (COperTipWnd* tip = COperTipWnd::Instance())
        if (tip->GetHwnd())
            DestroyWindow(tip->GetHwnd());
}

void TLXApp::removeHooks()
{
    if (hooks_)
        hooks_->uninstall();
}

// Each id is set to 0 once killed, so the second call, from Cleanup after Quit, does not kill a
// timer that has since been given the same id.
void TLXApp::stopTimers()
{
    for (UINT_PTR* timer : {&dispatchTimer_, &usageTimer_, &hourlyTimer_}) {
        if (*timer)
            KillTimer(nullptr, *timer);
        *timer = 0;
    }
}

void TLXApp::Quit()
{
    stopTimers();
    destroyWindows();
    removeHooks();
    PostQuitMessage(0);
}

// Commands are dispatched after each message as well as by the timer, so they need not wait for
// the next tick while messages are flowing. The hook check stands outside the guarded call and
// does not depend on its result.
void TLXApp::runOneMessage(MSG& message, HACCEL accelerators)
{
    callGuarded(AppLogSource, __LINE__, false, [&] {
        if (!accelerators || !TranslateAcceleratorW(message.hwnd, accelerators, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (library_)
            library_->dispatchCmdMsgs(false);
        return true;
    });
    if (hooks_)
        hooks_->installAltTabHookIfMissing();
}

void TLXApp::Run()
{
    HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(AcceleratorTable));
    MSG message;
    // The test for > 0 ends the loop on the quit message, which gives 0, and on an error, which
    // gives -1.
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        runOneMessage(message, accelerators);
    CErrLog::DeleteLogFile(false);
    crUninstall();
    if (library_)
        library_->setShowWidgetCallbacks(nullptr);
}

void TLXApp::stopSwitchingThread()
{
    // The manager's object must not be freed while its thread runs, also after a start-up that failed before the
    // strip asked it to quit.
    if (!switching_)
        return;
    if (!switching_->QuitAndWait(SwitchingThreadWaitMs)) {
        CErrLog::Write(AppLogSource, __LINE__, L"The switching-window manager's thread did not end in time.");
        switching_.release();
        return;
    }
    switching_.reset();
}

// The switching thread ends first, while the strip that knows the manager still exists. The
// windows' objects go before the library they were given, and the shown instances are saved while
// the library is still there. Stopping the timers again covers a failed start-up, which does not
// pass through Quit.
void TLXApp::Cleanup()
{
    stopSwitchingThread();
    if (supervision_)
        supervision_->setWorkstationSource(nullptr);
    search_.reset();
    bar_.reset();
    strip_.reset();
    CWstTileComposer::Instance().Release();
    COperTipWnd::DeleteInstance();
    stopTimers();
    if (supervision_ && library_)
        supervision_->saveShownInstances(*library_);
    hooks_.reset();
    delete library_;
    library_ = nullptr;
    delete statistic_;
    statistic_ = nullptr;
}

void CALLBACK TLXApp::onDispatchTimer(HWND, UINT, UINT_PTR, DWORD)
{
    callGuarded(AppLogSource, __LINE__, false, [] {
        if (qzLibrary* library = Instance().library_)
            library->dispatchCmdMsgs(false);
        return true;
    });
}

// Start 1000 and now 61000 give 60000. Start 4294967000 and now 500, after the tick count wrapped,
// give 300000, as do two equal ticks.
unsigned long TLXApp::usageMilliseconds(DWORD now, DWORD start)
{
    return now > start ? static_cast<unsigned long>(now - start) : UsageIntervalMs;
}

void CALLBACK TLXApp::onUsageTimer(HWND, UINT, UINT_PTR, DWORD)
{
    callGuarded(AppLogSource, __LINE__, false, [] {
        TLXApp& app = Instance();
        if (app.statistic_)
            app.statistic_->addLastUpTime(usageMilliseconds(GetTickCount(), app.usageStartTick_));
        return true;
    });
}

void CALLBACK TLXApp::onHourlyTimer(HWND, UINT, UINT_PTR, DWORD)
{
    callGuarded(AppLogSource, __LINE__, false, [] {
        if (qzStatistic* statistic = Instance().statistic_)
            statistic->changeTheKeyIfNeeded();
        launchUpgrader();
        return true;
    });
}

// A second call leaves the running timer alone. The first tick comes a full hour after the call,
// not at once.
void TLXApp::SetHourlyTimer()
{
    TLXApp& app = Instance();
    if (!app.hourlyTimer_)
        app.hourlyTimer_ = SetTimer(nullptr, 0, HourlyIntervalMs, &TLXApp::onHourlyTimer);
}

// TRUE lets CrashRpt go on to produce its report.
BOOL CALLBACK TLXApp::crashCallback(LPVOID)
{
    CShareInfo::ErrMsg(117, 105);
    CErrLog::Write(AppLogSource, __LINE__, 103);
    return TRUE;
}
