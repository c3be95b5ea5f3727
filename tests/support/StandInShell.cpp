/*
 * Starts a helper program that plays the desktop and task-bar windows, stops it again, and reads
 * list views that live in other processes. A start creates two named events, claims a desktop (the
 * shared default one under a lock, or a new one), launches the program and waits until it signals
 * ready. Everything claimed on the way sits in members that stop() gives back, so a failed start
 * and the destructor both end there. The free functions at the end need only a window handle: they
 * send list-view messages with a time limit and pass data through memory allocated in the window's
 * process.
 */
#include "StandInShell.h"

#include <commctrl.h>

#include <atomic>
#include <exception>
#include <stdexcept>
#include <thread>

#include "TestEnvironment.h"

namespace qztest {

namespace {

// Shared by all threads of this process; it tells apart names made within the same clock tick.
std::atomic<unsigned> shellCounter{0};

// The process ID separates parallel test processes. With process ID 6700, counter 0 and tick count
// 24320, kind "ready" gives "qzt-shell-ready-1a2c-0-5f00", since both of the larger numbers are
// written in hex.
std::wstring uniqueName(const wchar_t* kind) {
    wchar_t name[96];
    swprintf(name, 96, L"qzt-shell-%ls-%lx-%u-%llx", kind, GetCurrentProcessId(), shellCounter++,
             static_cast<unsigned long long>(GetTickCount()));
    return name;
}

// Applies to each message, not to a whole read of a list view.
constexpr DWORD kRemoteTimeoutMs = 5000;

// A block of memory inside another process, freed at scope end.
class RemoteBuffer {
public:
    // The process handle is borrowed and has to stay open until the destructor has run. A failed
    // allocation leaves address() null, which callers check before use.
    RemoteBuffer(HANDLE process, SIZE_T size)
        : process_(process),
          address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}
    ~RemoteBuffer() {
        // MEM_RELEASE demands size 0 and frees the whole reservation.
        if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;
    void* address() const { return address_; }
    // A partial copy counts as failure. The offset is in bytes, and the caller keeps offset plus
    // size within the allocation.
    bool write(const void* data, SIZE_T size, SIZE_T offset = 0) const {
        SIZE_T done = 0;
        return WriteProcessMemory(process_, static_cast<char*>(address_) + offset, data, size, &done) &&
               done == size;
    }
    bool read(void* data, SIZE_T size, SIZE_T offset = 0) const {
        SIZE_T done = 0;
        return ReadProcessMemory(process_, static_cast<char*>(address_) + offset, data, size, &done) &&
               done == size;
    }

private:
    HANDLE process_;
    void* address_;
};

// The return value tells whether the message was answered; the answer itself goes to `result`,
// because 0 can be a valid answer. A hung window ends the wait early.
bool sendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR& result) {
    return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kRemoteTimeoutMs,
                               &result) != 0;
}

}  // namespace

StandInShell::~StandInShell() { stop(); }

std::vector<std::wstring> StandInShell::arguments(const StandInShellOptions& options,
                                                  const std::wstring& readyEvent,
                                                  const std::wstring& quitEvent) {
    // The taskbar, view and band-name pairs are passed in every case, the others only when set.
    // Default options with two empty event names give: --taskbar xp --view icon --band-name
    // "Running applications".
    std::vector<std::wstring> args;
    if (!options.itemsFolder.empty()) args.insert(args.end(), {L"--items", options.itemsFolder});
    if (options.desktopItems) args.insert(args.end(), {L"--items-from", L"desktop"});
    args.insert(args.end(), {L"--taskbar", options.taskBar == TaskBarStyle::Win7 ? L"win7" : L"xp"});
    args.insert(args.end(), {L"--view", options.view == ListViewStyle::Report ? L"report" : L"icon"});
    args.insert(args.end(), {L"--band-name", options.bandName});
    if (!readyEvent.empty()) args.insert(args.end(), {L"--ready", readyEvent});
    if (!quitEvent.empty()) args.insert(args.end(), {L"--quit", quitEvent});
    return args;
}

bool StandInShell::start(const StandInShellOptions& options, int timeoutMs) {
    if (process_.running()) return false;
    stop();
    readyEvent_ = uniqueName(L"ready");
    quitEvent_ = uniqueName(L"quit");
    // Manual-reset and initially unsignaled: once set, an event stays set, so a signal sent before
    // the other side starts waiting is not lost.
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, readyEvent_.c_str());
    quit_ = CreateEventW(nullptr, TRUE, FALSE, quitEvent_.c_str());
    // The desktop is claimed before the launch, so the program never runs on the default desktop
    // without the lock. Waiting for that lock can take up to kDesktopWaitMs on top of timeoutMs,
    // which limits only the wait for the ready signal.
    const bool started = ready && quit_ && claimDesktop(options.ownDesktop) && launch(options, ready, timeoutMs);
    if (ready) CloseHandle(ready);
    // With a zero wait, a program that missed its deadline is killed at once instead of getting
    // another grace period.
    if (!started) stop(0);
    return started;
}

bool StandInShell::claimDesktop(bool ownDesktop) {
    // No desktop handle is stored here, and a null desktop_ is what tells the other methods to
    // work on the caller's own desktop.
    if (!ownDesktop) return defaultDesktop_.acquire(kDesktopWaitMs);
    desktopShortName_ = uniqueName(L"desk");
    desktop_ = CreateDesktopW(desktopShortName_.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    return desktop_ != nullptr;
}

bool StandInShell::launch(const StandInShellOptions& options, HANDLE ready, int timeoutMs) {
    // Works on a copy, because the desktop name may replace the one in the caller's options.
    ChildOptions child = options.child;
    if (desktop_) child.desktop = desktopName();
    const std::wstring program = prepareProgram(options);
    if (program.empty() || !process_.start(program, arguments(options, readyEvent_, quitEvent_), child))
        return false;
    // Watching the process as well ends the wait as soon as the program dies. If both handles are
    // signaled, the lower index wins, so ready still counts as success.
    HANDLE waits[] = {ready, process_.handle()};
    return WaitForMultipleObjects(2, waits, FALSE, DWORD(timeoutMs)) == WAIT_OBJECT_0;
}

// Can be called repeatedly or after a partial start, as each step checks or tolerates what was
// never set up. The result is also empty when there was no process.
std::optional<DWORD> StandInShell::stop(int timeoutMs) {
    std::optional<DWORD> code;
    if (process_.handle()) {
        if (quit_) SetEvent(quit_);
        code = process_.waitForExit(timeoutMs);
        if (!code) process_.kill();
        // Drops the process handle before the desktop, the lock and the program copy go; Windows
        // does not delete an executable that is still running.
        process_ = ChildProcess();
    }
    if (quit_) CloseHandle(quit_);
    quit_ = nullptr;
    if (desktop_) CloseDesktop(desktop_);
    desktop_ = nullptr;
    desktopShortName_.clear();
    defaultDesktop_.release();
    wineVersion_.reset();
    if (!programCopy_.empty()) DeleteFileW(programCopy_.c_str());
    programCopy_.clear();
    return code;
}

std::wstring StandInShell::prepareProgram(const StandInShellOptions& options) {
    const std::wstring program = binPath(L"standinshell.exe");
    if (options.wineVersion.empty()) return program;
    // The version setting goes by file name, so a unique name keeps it from touching other running
    // copies.
    const std::wstring fileName = uniqueName(L"v") + L".exe";
    // Stored before copying, so that stop() also deletes the file when a later step fails.
    programCopy_ = tempDir() + L"\\" + fileName;
    if (!CopyFileW(program.c_str(), programCopy_.c_str(), FALSE)) return std::wstring();
    wineVersion_ = std::make_unique<ScopedWineVersion>(fileName, options.wineVersion);
    return wineVersion_->applied() ? programCopy_ : std::wstring();
}

std::wstring StandInShell::desktopName() const {
    return desktop_ ? L"WinSta0\\" + desktopShortName_ : std::wstring();
}

void StandInShell::onDesktop(const std::function<void()>& work) const {
    if (!desktop_) {
        work();
        return;
    }
    // Wine closes a thread's desktop handle when the thread ends, so each helper
    // gets a handle of its own (on Windows it stays open until this process ends).
    HDESK threadDesktop = OpenDesktopW(desktopShortName_.c_str(), 0, FALSE, GENERIC_ALL);
    if (!threadDesktop) throw std::runtime_error("OpenDesktopW failed: " + std::to_string(GetLastError()));
    std::exception_ptr failure;
    // SetThreadDesktop affects only the calling thread and fails if that thread already owns
    // windows or hooks, hence a fresh one. Capturing by reference works because join() comes
    // before the locals go away.
    std::thread helper([&] {
        try {
            if (!SetThreadDesktop(threadDesktop))
                throw std::runtime_error("SetThreadDesktop failed: " + std::to_string(GetLastError()));
            work();
        } catch (...) {
            // An exception leaving a thread function would terminate the process, so it is carried
            // over to the caller's thread.
            failure = std::current_exception();
        }
    });
    helper.join();
    if (failure) std::rethrow_exception(failure);
}

StandInShellWindows StandInShell::findWindows() const {
    StandInShellWindows found;
    onDesktop([&] {
        found.progman = FindWindowW(L"Progman", nullptr);
        // Each search depends on its parent having been found: with a null parent, FindWindowExW
        // would search the top-level windows instead. A missing window thus leaves everything
        // below it null.
        found.defView = found.progman ? FindWindowExW(found.progman, nullptr, L"SHELLDLL_DefView", nullptr) : nullptr;
        found.listView = found.defView ? FindWindowExW(found.defView, nullptr, L"SysListView32", nullptr) : nullptr;
        found.trayWnd = FindWindowW(L"Shell_TrayWnd", nullptr);
        found.reBar = found.trayWnd ? FindWindowExW(found.trayWnd, nullptr, L"ReBarWindow32", nullptr) : nullptr;
        found.taskBand = found.reBar ? FindWindowExW(found.reBar, nullptr, L"MSTaskSwWClass", nullptr) : nullptr;
        if (found.taskBand) {
            found.taskButtons = FindWindowExW(found.taskBand, nullptr, L"MSTaskListWClass", nullptr);
            // The Win7 button class is tried first, then the XP toolbar.
            if (!found.taskButtons)
                found.taskButtons = FindWindowExW(found.taskBand, nullptr, L"ToolbarWindow32", nullptr);
        }
    });
    return found;
}

int remoteListViewItemCount(HWND listView) {
    DWORD_PTR count = 0;
    // -1 means no answer, which keeps it apart from 0 for an empty list.
    if (!sendWithTimeout(listView, LVM_GETITEMCOUNT, 0, 0, count)) return -1;
    return int(count);
}

namespace {

// Runs `read` (process, item count) with a handle that reaches the list view's process memory.
template <typename Read>
bool readRemoteItems(HWND listView, Read read) {
    const int count = remoteListViewItemCount(listView);
    if (count < 0) return false;
    DWORD pid = 0;
    GetWindowThreadProcessId(listView, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return false;
    // `read` frees its remote buffer before returning, while the process handle is still open.
    const bool ok = read(process, count);
    CloseHandle(process);
    return ok;
}

}  // namespace

bool remoteListViewItemTexts(HWND listView, std::vector<std::wstring>& texts) {
    texts.clear();
    return readRemoteItems(listView, [&](HANDLE process, int count) {
        constexpr int kTextChars = 1024;
        // One block holds the LVITEMW first and the text right behind it.
        RemoteBuffer remote(process, sizeof(LVITEMW) + kTextChars * sizeof(wchar_t));
        bool ok = remote.address() != nullptr;
        for (int i = 0; ok && i < count; ++i) {
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = i;
            item.iSubItem = 0;
            item.cchTextMax = kTextChars;
            // An address in the other process, meaningful only there; the list view follows it
            // when it handles the message.
            item.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(remote.address()) + sizeof(LVITEMW));
            wchar_t text[kTextChars] = {};
            DWORD_PTR length = 0;
            // A reply of 5 means 12 bytes are read back: five characters and the terminator. The
            // limit of 1023 keeps that read inside the block. The first failure ends the loop,
            // leaving the texts read so far in `texts`.
            ok = remote.write(&item, sizeof item) &&
                 sendWithTimeout(listView, LVM_GETITEMTEXTW, WPARAM(i), LPARAM(remote.address()), length) &&
                 length < DWORD_PTR(kTextChars) &&
                 remote.read(text, (length + 1) * sizeof(wchar_t), sizeof(LVITEMW));
            if (ok) texts.emplace_back(text, length);
        }
        return ok;
    });
}

bool remoteListViewItemPositions(HWND listView, std::vector<POINT>& positions) {
    positions.clear();
    return readRemoteItems(listView, [&](HANDLE process, int count) {
        RemoteBuffer remote(process, sizeof(POINT));
        bool ok = remote.address() != nullptr;
        for (int i = 0; ok && i < count; ++i) {
            POINT position{};
            DWORD_PTR done = 0;
            // The list view fills in the POINT itself, so nothing is written beforehand. Its reply
            // is zero when it has no position to give, which counts as failure.
            ok = sendWithTimeout(listView, LVM_GETITEMPOSITION, WPARAM(i), LPARAM(remote.address()), done) &&
                 done != 0 && remote.read(&position, sizeof position, 0);
            if (ok) positions.push_back(position);
        }
        return ok;
    });
}

}  // namespace qztest
