#pragma once
// What the shell hook tests need around the stand-in shell: windows of deskhub's classes that record what the shell
// side posts to them, and a probe inside the shell's process that reads its windows' procedures.
#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/StandInShell.h"
#include "tests/support/TestEnvironment.h"

struct RecordedMessage
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A hidden top-level window with an empty title that records every message of the private range and of WM_APP on.
class RecordingWindow
{
public:
    explicit RecordingWindow(const wchar_t* className);
    ~RecordingWindow();
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    HWND handle() const { return window_; }
    const std::vector<RecordedMessage>& messages() const { return messages_; }
    std::optional<RecordedMessage> find(UINT message) const;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    std::vector<RecordedMessage> messages_;
};

using ShellProcedures = std::array<LONG_PTR, 4>;  // view, list view, task band, task buttons

// procprobe.dll hooked onto the shell's desktop thread. Its answers arrive at a window of the calling thread,
// which must be the one that waits.
class ShellProbe
{
public:
    explicit ShellProbe(HWND shellListView);
    ~ShellProbe();
    ShellProbe(const ShellProbe&) = delete;
    ShellProbe& operator=(const ShellProbe&) = delete;

    bool ready() const { return hook_ != nullptr; }
    std::optional<ShellProcedures> procedures();
    // True when shelltap.dll was loaded in the shell and is gone afterwards.
    std::optional<bool> unloadShellTap();
    // lParam of the last WM_DESK_DESKTOP_LBUTTONUP retrieved on the shell's desktop thread, -1 for none.
    std::optional<LPARAM> lastDesktopButtonUp();
    // The list view's right-click on its first item, told to its view inside the shell; false when not done.
    bool rightClickFirstItem();

private:
    // Every message of the answer to one request, empty when none came in time.
    std::vector<RecordedMessage> ask(int request, UINT answer, int timeoutMs);
    // The lParam of a one-message answer.
    std::optional<LPARAM> askForValue(int request, UINT answer);

    DWORD shellThread_ = 0;
    WPARAM requests_ = 0;
    HMODULE module_ = nullptr;
    HHOOK hook_ = nullptr;
    RecordingWindow reply_;
};

class ShellHooks;

// Thread id of a window, 0 for none.
DWORD windowThread(HWND window);
// bin\shelltap.dll, the library under test.
std::wstring shellTapPath();
// How often `text` occurs in the log files of `env`.
size_t countInLogs(const qztest::TestEnvironment& env, const std::string& text);
// Installs with the full handshake; true when it succeeded with no failure code.
bool installCleanly(ShellHooks& hooks, HWND listView);
