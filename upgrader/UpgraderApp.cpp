/*
 * Carries one updater run from start to end. initializeApp takes the single instance, starts
 * deskhub if its window is not found, sets up crash reporter and log, and then runs the whole
 * update check. What went wrong on the way is gathered in deskhubProblem_ and keepLog_, and
 * runMessageLoop uses keepLog_ at the end to keep or delete the log.
 */
#include "upgrader/UpgraderApp.h"

#include "crashrpt/CrashRpt.h"
#include "crashrpt/crInstallForProgram.h"
#include "share/CCfgFile.h"
#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/GlobalPath.h"
#include "share/Utf8StringRet.h"
#include "share/qzExistingEvent.h"
#include "share/qzStatistic.h"
#include "upgrader/UpdateCheck.h"
#include "upgrader/UpgraderLog.h"
#include "upgrader/UpgraderResources.h"

#include <shellapi.h>

#include <new>
#include <string>

UpgraderApp theApp;

namespace {

const char* const kSource = "upgraderApp";
const int kDeskhubMissingText = 110;
const int kErrorCaption = 105;
const DWORD kCrashReportedCode = 103;
const size_t kKeptLogFiles = 10;
const wchar_t* const kLogName = L"upgrader";

}  // namespace

// If memory is short statistic_ stays null and the run goes on: init is skipped and UpdateCheck
// receives the null pointer.
UpgraderApp::UpgraderApp()
    : statistic_(new (std::nothrow) qzStatistic())
{
}

// Defined here because the header only declares qzExistingEvent and qzStatistic, and unique_ptr
// needs the complete types to delete them.
UpgraderApp::~UpgraderApp() = default;

bool UpgraderApp::holdSingleInstance()
{
    if (!singleInstance_) {
        singleInstance_.reset(new (std::nothrow) qzExistingEvent(L"qzUpgraderInstanceCheck"));
        if (!singleInstance_)
            return false;
        singleInstance_->setBufferStateTimeoutInterval(0);
    }
    return singleInstance_->requireExistingState(true);
}

int UpgraderApp::initializeApp()
{
    if (!holdSingleInstance())
        return 0;
    // The empty title is part of the search; a null title would match any window of that class.
    if (!FindWindowW(L"TLX Shrink Window", L""))
        launchDeskhub();
    installCrashReporter();
    CErrLog::AutoGenProgramFileName(kLogName);
    upgraderLog(kSource, __LINE__, "Start init of auto-update program");
    // Told only now: this run's log did not exist yet when deskhub was started.
    if (!deskhubProblem_.empty())
        upgraderLog(kSource, __LINE__, deskhubProblem_);
    if (statistic_)
        statistic_->init();

    // run has returned before the message loop starts; its quit message waits for runMessageLoop
    // to fetch it.
    UpdateCheck check(statistic_.get(), systemIdleWaitHooks());
    check.run();
    // check is gone when initializeApp returns, so its result is saved for runMessageLoop.
    keepLog_ = !deskhubProblem_.empty() || check.hadFailure();
    return 1;
}

void UpgraderApp::launchDeskhub()
{
    // Never a bare "deskhub.exe": it would be looked up in the current folder
    // and the search path, and whatever is found there would start.
    const std::wstring folder = GlobalPath::getShareModulePath();
    // No separator is added, so the folder has to end with one.
    const std::wstring path = folder.empty() ? std::wstring() : folder + L"deskhub.exe";
    if (path.empty() || !GlobalPath::isFileExisted(path.c_str())) {
        deskhubProblem_ = "deskhub.exe was not found beside the updater";
        CShareInfo::ErrMsg(kDeskhubMissingText, kErrorCaption);
        return;
    }
    const INT_PTR result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success with a value above 32; 2, for example, means the file was not
    // found.
    if (result <= 32)
        deskhubProblem_ = "deskhub.exe could not be started, code " + std::to_string(result);
}

void UpgraderApp::installCrashReporter()
{
    crInstallForProgram(L"upgrader", L"0,9,5,1735-BETA", &CErrLog::GetLogFileName, &UpgraderApp::onCrash);
}

BOOL CALLBACK UpgraderApp::onCrash(LPVOID)
{
    CErrLog::Write(kSource, __LINE__, kCrashReportedCode);
    return TRUE;
}

void UpgraderApp::runMessageLoop()
{
    HACCEL accelerators = LoadAcceleratorsW(instance_, MAKEINTRESOURCEW(IDR_UPGRADER_ACCELERATORS));
    MSG message;
    // GetMessageW returns 0 for the quit message and -1 on an error; testing for > 0 ends the loop
    // on both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Without an accelerator table messages are still translated and dispatched.
        if (!accelerators || !TranslateAcceleratorW(message.hwnd, accelerators, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    if (keepLog_) {
        upgraderLog(kSource, __LINE__, "A step failed: this run's log is kept");
        // An unreachable server fails every hour: only the newest logs are worth keeping.
        CErrLog::PruneLogFolder(kLogName, kKeptLogFiles);
    } else
        CErrLog::DeleteLogFile(false);
    // Comes last, so the crash reporter still covers the log cleanup above.
    crUninstall();
}
