#include "StripRig.h"

#include <commctrl.h>

#include "deskhub/ShrinkWstWnd.h"
#include "deskhub/WstTileComposer.h"
#include "share/CCfgFile.h"
#include "share/CShareInfo.h"
#include "share/DeskMessages.h"
#include "tests/support/WaitFor.h"

namespace dhtest {

namespace {

// A thread message without a window: lParam points to the function to run, wParam to the flag set
// afterwards.
const UINT WM_RIG_CALL = WM_APP + 77;
// Set-up takes well under a second on an idle machine.
const int SetUpWaitMs = 30000;
// A window procedure gets no context argument, so listViewProc() reaches the rig through this
// pointer.
StripRig* theRig = nullptr;

// Classes outlast a rig, so a later rig's registration fails and the first one, with the same
// procedure, stays in use. That is why createShellWindows() ignores the result.
ATOM registerClass(const wchar_t* name, WNDPROC procedure)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name;
    return RegisterClassW(&windowClass);
}

// One desktop for every rig of the process, kept to the end: under Wine, each further desktop of a process (and
// closing one) can break the drawing of layered windows on the next. This handle keeps it; each rig's thread
// gets a handle of its own, which Wine closes when the thread ends.
HDESK rigDesktop(std::wstring& shortName)
{
    static std::wstring name;
    static HDESK keeper = nullptr;
    // If creation fails, keeper stays null and the next rig tries again under a fresh name.
    if (!keeper) {
        wchar_t made[64] = {};
        swprintf(made, 64, L"qzt-strip-%lx-%lx", GetCurrentProcessId(), GetTickCount());
        name = made;
        keeper = CreateDesktopW(made, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    }
    shortName = name;
    return keeper ? OpenDesktopW(name.c_str(), 0, FALSE, GENERIC_ALL) : nullptr;
}

}  // namespace

StripRig::StripRig(int workstations)
{
    desktop_ = rigDesktop(desktopShortName_);
    // The pointer and the box hook are set before the thread starts, because its set-up may
    // already use both.
    theRig = this;
    CShareInfo::SetUiHook(&StripRig::answerBox, this);
    thread_ = std::thread([this, workstations] { run(workstations); });
    // Success sets ready_ and failure sets only done_, so either ends the wait. The outcome is
    // left for ready() and failure() to report.
    qztest::waitFor([this] { return ready_ || done_; }, SetUpWaitMs);
}

std::string StripRig::failure() const
{
    // failure_ may be read only once done_ is set; before that the rig's thread may still be
    // writing it.
    if (done_)
        return failure_;
    return std::string("still at ") + currentStep_.load() + " after " + std::to_string(SetUpWaitMs / 1000) + " s";
}

StripRig::~StripRig()
{
    if (threadId_)
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    // The strip is taken down inside run(), so the hook and the pointer must stay valid until the
    // thread has ended.
    thread_.join();
    CShareInfo::SetUiHook(nullptr);
    theRig = nullptr;
}

int StripRig::answerBox(int textId, int captionId, const wchar_t*, void* context)
{
    auto* self = static_cast<StripRig*>(context);
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->boxes_.push_back(std::to_string(textId) + " " + std::to_string(captionId));
    return IDOK;
}

LRESULT CALLBACK StripRig::listViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (theRig && (isDeskMessage(message) || message == LVM_GETSELECTEDCOUNT)) {
        {
            std::lock_guard<std::mutex> lock(theRig->mutex_);
            // The selection count is answered but not recorded, so it does not appear among the
            // private messages.
            if (message != LVM_GETSELECTEDCOUNT)
                theRig->received_.push_back({message, wParam, lParam});
        }
        if (message == WM_DESK_QUERY_WORKSTATION_EMPTY)
            return theRig->workstationEmpty;
        if (message == LVM_GETSELECTEDCOUNT)
            return theRig->selectedCount;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool StripRig::createShellWindows()
{
    registerClass(L"Progman", DefWindowProcW);
    registerClass(L"SHELLDLL_DefView", DefWindowProcW);
    registerClass(L"SysListView32", &StripRig::listViewProc);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    progman_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"Progman", L"Program Manager", WS_POPUP | WS_VISIBLE, 0, 0, 800,
                               600, nullptr, nullptr, instance, nullptr);
    HWND defView = CreateWindowExW(0, L"SHELLDLL_DefView", L"", WS_CHILD | WS_VISIBLE, 0, 0, 800, 600, progman_,
                                   nullptr, instance, nullptr);
    listView_ = CreateWindowExW(0, L"SysListView32", L"FolderView", WS_CHILD | WS_VISIBLE, 0, 0, 800, 600, defView,
                                nullptr, instance, nullptr);
    // A child window cannot be created without a parent, so a failure at any of the three levels
    // ends in a null list view.
    return listView_ != nullptr;
}

void StripRig::run(int workstations)
{
    threadId_ = GetCurrentThreadId();
    MSG message;
    // Makes the system create this thread's message queue; PostThreadMessageW fails for a thread
    // without one.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    ready_ = prepare(workstations);
    done_ = true;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // DispatchMessageW would drop a message without a window. A dialog's own loop does just
        // that, so use call() only while this loop is running.
        if (!message.hwnd && message.message == WM_RIG_CALL) {
            (*reinterpret_cast<std::function<void()>*>(message.lParam))();
            // Must come last: once the flag is set, call() may return and both pointers lead into
            // a dead frame.
            reinterpret_cast<std::atomic<bool>*>(message.wParam)->store(true);
            continue;
        }
        DispatchMessageW(&message);
    }
    // Windows can be destroyed only by the thread that created them, so this happens here and not
    // in the destructor.
    strip_.reset();
    CWstTileComposer::Instance().Release();
    if (progman_)
        DestroyWindow(progman_);
}

bool StripRig::step(const char* what, const std::function<bool()>& action)
{
    // Stored before the action so that failure() can name a step that hangs. The pointer is kept,
    // so pass a string literal.
    currentStep_ = what;
    const bool done = action();
    if (!done)
        failure_ = std::string(what) + " failed, error " + std::to_string(GetLastError());
    return done;
}

bool StripRig::prepare(int workstations)
{
    if (!step("opening the rig's desktop", [this] { return desktop_ != nullptr; }) ||
        !step("SetThreadDesktop", [this] { return SetThreadDesktop(desktop_) != FALSE; }) ||
        !step("the configuration file", [] { return CCfgFile::CheckConfigFile(); }) ||
        !step("the shell's windows", [this] { return createShellWindows(); }))
        return false;
    CCfgFile::WriteValue(L"WORKSTATION", L"WorkstationCount", workstations);
    for (int i = 0; i < workstations; ++i)
        CCfgFile::WriteValue(L"WORKSTATION", (std::to_wstring(i) + L"WorkstationName").c_str(),
                             (L"ws" + std::to_wstring(i)).c_str());
    // Stays null when an earlier step failed, so strip() may be used only after ready() is true.
    strip_.reset(new CShrinkWstWnd());
    return step("loading the strip's skin", [this] { return strip_->LoadSkin(qztest::binDir() + L"\\Image\\"); }) &&
           step("adding the tiles", [this] { return strip_->AddConfiguredTiles(); }) &&
           step("CreateStrip", [this] { return strip_->CreateStrip(nullptr); });
}

// Must not be called from the rig's own thread, which would wait here for itself.
void StripRig::call(const std::function<void()>& work)
{
    // Waited for without a deadline: the work refers to the caller's frame (the test's own time limit ends a hang).
    std::atomic<bool> finished{false};
    std::function<void()> copy = work;
    PostThreadMessageW(threadId_, WM_RIG_CALL, reinterpret_cast<WPARAM>(&finished), reinterpret_cast<LPARAM>(&copy));
    while (!finished)
        Sleep(2);
}

std::vector<ReceivedMessage> StripRig::listViewMessages()
{
    // The strip posts to the list view: a call queued behind those posts sees them all handled.
    call([] {});
    // Locked only after the call: listViewProc() takes the same mutex on the rig's thread, and
    // holding it while waiting would block both.
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

void StripRig::clearListViewMessages()
{
    std::lock_guard<std::mutex> lock(mutex_);
    received_.clear();
}

// The list is not cleared during the rig's life, so a later check sees the earlier boxes too.
std::vector<std::string> StripRig::boxes()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
}

}  // namespace dhtest
