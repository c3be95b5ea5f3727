#pragma once
// Starts bin\standinshell.exe, the stand-in for the shell's desktop and task-bar
// windows (tree in tests/fixtures/StandInShellMain.cpp), and finds its windows.
//
// Wine 8 already has a "Shell_TrayWnd": its explorer makes a hidden one on every
// desktop, and no registry setting turns it off ("EnableShell" only adds a
// visible task bar). The stand-in's is created topmost, as the real task bar is,
// so it comes first in the z-order FindWindowW walks and is the one found; Wine
// has no "Progman", so that one is always the stand-in's.
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "DesktopLock.h"
#include "WineVersion.h"

namespace qztest {

enum class TaskBarStyle { XP, Win7 };  // ToolbarWindow32 or MSTaskListWClass buttons
enum class ListViewStyle { Report, Icon };

struct StandInShellOptions {
    std::wstring itemsFolder;  // its file names fill the list view; empty: no items
    // true: the desktop's shell folder fills the list view instead, in its own order, each item carrying its ID
    // list, as the shell's desktop has them.
    bool desktopItems = false;
    TaskBarStyle taskBar = TaskBarStyle::XP;
    ListViewStyle view = ListViewStyle::Icon;
    std::wstring bandName = L"Running applications";  // MSTaskSwWClass and button window
    // false (the default): the stand-in joins the default desktop, where every
    // program finds it as it would find the real shell. Only one such stand-in
    // runs at a time across all test processes: start() waits (up to
    // kDesktopWaitMs) until no other test holds one, so ctest -j stays safe.
    // true: it runs on a desktop of its own, so stand-ins of parallel tests never
    // see each other. Programs that must find it then start with
    // ChildOptions::desktop = desktopName(), and this process reaches it through
    // onDesktop(). Wine trap: under Wine 8 only the main thread of a process
    // started on another desktop is on it; its other threads land on "Default"
    // (the stand-in moves its own threads back). SendInput and SetCursorPos reach
    // only the default desktop.
    bool ownDesktop = false;
    // Non-empty ("winxp", "vista", "win7"): under Wine the stand-in reports this
    // Windows version. It then runs as a copy of its own name in %TEMP%, with
    // Wine's per-program version setting for that name (both removed by stop()).
    std::wstring wineVersion;
    ChildOptions child;        // environment and working folder of the stand-in
};

// The stand-in's windows as another process finds them.
struct StandInShellWindows {
    HWND progman = nullptr;
    HWND defView = nullptr;
    HWND listView = nullptr;
    HWND trayWnd = nullptr;
    HWND reBar = nullptr;
    HWND taskBand = nullptr;
    HWND taskButtons = nullptr;
};

class StandInShell {
public:
    static constexpr int kDesktopWaitMs = 150000;
    // Held while a stand-in runs on the default desktop. A test that reads the default desktop's shell windows
    // without a stand-in of its own holds it too, so that no other test's stand-in comes or goes meanwhile.
    static constexpr const wchar_t* kDefaultDesktopLockName = L"qzt-standinshell-default-desktop";

    StandInShell() = default;
    ~StandInShell();  // stop()
    StandInShell(const StandInShell&) = delete;
    StandInShell& operator=(const StandInShell&) = delete;

    // Starts the program with unique ready/quit event names and waits until it
    // signals ready (windows created, list view filled). False on failure or time-out.
    bool start(const StandInShellOptions& options = {}, int timeoutMs = 15000);
    // Asks it to quit through the quit event, waits, kills it past the deadline.
    // Returns its exit code (0 for a clean quit), or nothing when it had to be killed.
    std::optional<DWORD> stop(int timeoutMs = 10000);

    // Finds the windows by class and name, as the hook library does (on the
    // stand-in's desktop).
    StandInShellWindows findWindows() const;

    // Full desktop name for ChildOptions::desktop ("WinSta0\\..."); empty when
    // the stand-in shares this process's desktop.
    std::wstring desktopName() const;
    // Runs `work` on a thread attached to the stand-in's desktop (where FindWindowW
    // sees its windows) and waits for it; on this thread without an own desktop.
    // An exception thrown by `work` is rethrown here.
    void onDesktop(const std::function<void()>& work) const;

    ChildProcess& process() { return process_; }
    const std::wstring& readyEventName() const { return readyEvent_; }
    const std::wstring& quitEventName() const { return quitEvent_; }

    // The arguments standinshell.exe takes for these options and event names.
    static std::vector<std::wstring> arguments(const StandInShellOptions& options,
                                               const std::wstring& readyEvent,
                                               const std::wstring& quitEvent);

private:
    bool claimDesktop(bool ownDesktop);
    bool launch(const StandInShellOptions& options, HANDLE ready, int timeoutMs);
    // The program run for these options: bin\standinshell.exe, or a renamed copy
    // with Wine's version setting (see wineVersion); empty when that failed.
    std::wstring prepareProgram(const StandInShellOptions& options);

    ChildProcess process_;
    DesktopLock defaultDesktop_{kDefaultDesktopLockName};
    HDESK desktop_ = nullptr;
    std::wstring desktopShortName_;
    std::wstring programCopy_;
    std::unique_ptr<ScopedWineVersion> wineVersion_;
    HANDLE quit_ = nullptr;
    std::wstring readyEvent_;
    std::wstring quitEvent_;
};

// Reads another process's list view: item count and item texts (column 0) through
// LVM_GETITEMCOUNT / LVM_GETITEMTEXTW with memory allocated in that process.
int remoteListViewItemCount(HWND listView);
bool remoteListViewItemTexts(HWND listView, std::vector<std::wstring>& texts);
// Positions (LVM_GETITEMPOSITION) of every item, in item order.
bool remoteListViewItemPositions(HWND listView, std::vector<POINT>& positions);

}  // namespace qztest
