/*
 * Gives the shell hook tests two ways to see what the hook library does. RecordingWindow stands in
 * for a deskhub window and stores what is posted or sent to it, while ShellProbe hooks
 * procprobe.dll onto the shell's desktop thread and questions it from inside. A question goes out
 * as a thread message carrying a tag and the handle of the probe's own RecordingWindow, and the
 * answers come back there under the same tag. They arrive only while the calling thread pumps
 * messages, so a probe has to be created and asked on one thread.
 */
#include "ShellRig.h"

#include "ProcProbeProtocol.h"
#include "deskhub/ShellHooks.h"
#include "share/DeskMessages.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

RecordingWindow::RecordingWindow(const wchar_t* className)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);  // already registered by an earlier test: fine
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, className, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // Until this line the user data is zero, so messages sent during creation go to DefWindowProcW
    // unrecorded. The window keeps this raw address, which is why the object must stay where it is
    // and can't be copied.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

RecordingWindow::~RecordingWindow()
{
    if (window_)
        DestroyWindow(window_);
}

// Returns the earliest match in order of arrival; later messages with the same number are seen
// only through messages().
std::optional<RecordedMessage> RecordingWindow::find(UINT message) const
{
    for (const RecordedMessage& recorded : messages_) {
        if (recorded.message == message)
            return recorded;
    }
    return std::nullopt;
}

LRESULT CALLBACK RecordingWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<RecordingWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Recorded messages end here with result 0, so a sender that waits gets 0 back; the rest need
    // the default handling for the window to work.
    if (self && (isDeskMessage(message) || message >= WM_APP)) {
        self->messages_.push_back({message, wParam, lParam});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

DWORD windowThread(HWND window)
{
    // The 0 matters to ShellProbe: SetWindowsHookExW takes thread 0 as every thread of the
    // desktop, so the probe must not hook with it.
    return window ? GetWindowThreadProcessId(window, nullptr) : 0;
}

std::wstring shellTapPath()
{
    return qztest::binPath(L"shelltap.dll");
}

size_t countInLogs(const qztest::TestEnvironment& env, const std::string& text)
{
    std::string logs;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(env.path(L"Logs\\*").c_str(), &found);
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found)) {
        if (const auto contents = qztest::readFile(env.path(L"Logs\\" + std::wstring(found.cFileName))))
            logs += *contents;
    }
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
    size_t count = 0;
    // Moving on by one character counts overlapping matches too: "aa" occurs twice in "aaa".
    for (size_t at = logs.find(text); at != std::string::npos; at = logs.find(text, at + 1))
        ++count;
    return count;
}

bool installCleanly(ShellHooks& hooks, HWND listView)
{
    // Starting at -1 makes an install that leaves the code untouched count as a failure.
    int code = -1;
    return hooks.install(listView, code) && code == 0;
}

ShellProbe::ShellProbe(HWND shellListView) : shellThread_(windowThread(shellListView)), reply_(L"qzt probe reply")
{
    module_ = LoadLibraryW(qztest::binPath(L"procprobe.dll").c_str());
    // The export has its decorated stdcall name: @12 is the size in bytes of the hook procedure's
    // three 4-byte parameters. If the library, the export or the thread is lacking, hook_ stays
    // null and ready() is false.
    const auto hook = module_ ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(
                                    GetProcAddress(module_, "probeGetMessageHook@12")))
                              : nullptr;
    if (hook && shellThread_)
        hook_ = SetWindowsHookExW(WH_GETMESSAGE, hook, module_, shellThread_);
}

ShellProbe::~ShellProbe()
{
    // The hook goes first, since its procedure lives in the module freed next.
    if (hook_)
        UnhookWindowsHookEx(hook_);
    if (module_)
        FreeLibrary(module_);
}

std::vector<RecordedMessage> ShellProbe::ask(int request, UINT answer, int timeoutMs)
{
    std::vector<RecordedMessage> answers;
    if (!ready())
        return answers;
    // The request sits in the low byte and a running number above it, so a late answer to an
    // earlier request can't pass for this one. The second request with code 3, for example, has
    // the tag 0x203. Codes must therefore stay below 256.
    const WPARAM tag = (++requests_ << 8) | static_cast<WPARAM>(request);
    const UINT message = RegisterWindowMessageW(ProbeMessageName);
    const auto answered = [&] {
        for (const RecordedMessage& m : reply_.messages()) {
            if (m.message == answer && m.wParam == tag)
                return true;
        }
        return false;
    };
    // A thread message posted before the hook was seen by that thread may be missed: ask again until answered.
    qztest::waitForPumping(
        [&] {
            if (answered())
                return true;
            // Each repeat carries the same tag, so the shell may handle one request several times
            // and the result may hold duplicates.
            PostThreadMessageW(shellThread_, message, tag, reinterpret_cast<LPARAM>(reply_.handle()));
            return false;
        },
        timeoutMs, 200);
    if (!answered())
        return answers;
    // The awaited message only tells that the answer is there; the others with its tag carry parts
    // of it and are returned as well, in order of arrival.
    for (const RecordedMessage& m : reply_.messages()) {
        if (m.wParam == tag)
            answers.push_back(m);
    }
    return answers;
}

std::optional<ShellProcedures> ShellProbe::procedures()
{
    const std::vector<RecordedMessage> answers = ask(ProbeReadProcedures, WM_APP + ProbeProceduresDone, 10000);
    if (answers.empty())
        return std::nullopt;
    ShellProcedures procedures{};
    for (const RecordedMessage& m : answers) {
        // The distance from WM_APP is the index: WM_APP + 2 fills slot 2, the task band. A slot
        // without a message stays 0.
        if (m.message >= WM_APP && m.message < WM_APP + ProbeWindowCount)
            procedures[m.message - WM_APP] = m.lParam;
    }
    return procedures;
}

std::optional<LPARAM> ShellProbe::askForValue(int request, UINT answer)
{
    const std::vector<RecordedMessage> answers = ask(request, answer, 10000);
    if (answers.empty())
        return std::nullopt;
    // Takes the first answer, because a repeated request may be answered differently once the
    // first has taken effect.
    return answers.front().lParam;
}

std::optional<LPARAM> ShellProbe::lastDesktopButtonUp()
{
    return askForValue(ProbeReadLastButtonUp, WM_APP + ProbeButtonUpSeen);
}

bool ShellProbe::rightClickFirstItem()
{
    const std::optional<LPARAM> handled = askForValue(ProbeRightClickFirstItem, WM_APP + ProbeRightClickDone);
    // No answer in time and an answer of -1 both come out as false.
    return handled && *handled != -1;
}

std::optional<bool> ShellProbe::unloadShellTap()
{
    // Bit 2: it was loaded when first asked; bit 1: it is gone.
    const std::optional<LPARAM> state = askForValue(ProbeUnloadShellTap, WM_APP + ProbeUnloadDone);
    if (!state)
        return std::nullopt;
    // Both bits are needed: 2 alone means still loaded, 1 alone that it was not loaded to begin
    // with.
    return *state == 3;
}
