#pragma once
// Starts bin\standinshell.exe, the stand-in for the shell's desktop and task-bar
// windows, and finds its windows. See tests/fixtures/StandInShellMain.cpp for the
// window tree and how it is made the one FindWindowW finds under Wine.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace qztest {

enum class TaskBarStyle { XP, Win7 };  // ToolbarWindow32 or MSTaskListWClass buttons
enum class ListViewStyle { Report, Icon };

struct StandInShellOptions {
    std::wstring itemsFolder;  // its file names fill the list view; empty: no items
    TaskBarStyle taskBar = TaskBarStyle::XP;
    ListViewStyle view = ListViewStyle::Icon;
    std::wstring bandName = L"Running applications";  // MSTaskSwWClass and button window
    ChildOptions child;        // environment, working folder, desktop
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

    // Finds the windows by class and name, as the hook library does.
    StandInShellWindows findWindows() const;

    ChildProcess& process() { return process_; }
    const std::wstring& readyEventName() const { return readyEvent_; }
    const std::wstring& quitEventName() const { return quitEvent_; }

    // The arguments standinshell.exe takes for these options and event names.
    static std::vector<std::wstring> arguments(const StandInShellOptions& options,
                                               const std::wstring& readyEvent,
                                               const std::wstring& quitEvent);

private:
    ChildProcess process_;
    HANDLE quit_ = nullptr;
    std::wstring readyEvent_;
    std::wstring quitEvent_;
};

// Reads another process's list view: item count and item texts (column 0) through
// LVM_GETITEMCOUNT / LVM_GETITEMTEXTW with memory allocated in that process.
int remoteListViewItemCount(HWND listView);
bool remoteListViewItemTexts(HWND listView, std::vector<std::wstring>& texts);

}  // namespace qztest
