#pragma once
// A program started by a test: full path, quoted command line, optional extra
// environment, bounded waits. The destructor ends a child that still runs, so a
// failing test never leaves processes behind.
#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qztest {

using EnvVars = std::vector<std::pair<std::wstring, std::wstring>>;

struct ChildOptions {
    EnvVars extraEnv;          // added to (or replacing) this process's environment
    std::wstring workingDir;   // empty: the program's own folder
    std::wstring desktop;      // STARTUPINFO lpDesktop, e.g. L"WinSta0\\qz-..."; empty: ours
};

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;

    // Starts `program` (a full path) with `args`. False when CreateProcessW failed
    // (startError() holds GetLastError) or a child is already held.
    bool start(const std::wstring& program, const std::vector<std::wstring>& args = {},
               const ChildOptions& options = {});

    // Exit code once the child ended within timeoutMs, nothing otherwise.
    std::optional<DWORD> waitForExit(int timeoutMs);
    // Ends the child (TerminateProcess) and waits for it; true when it is gone.
    bool kill(UINT exitCode = 1, int timeoutMs = 5000);

    bool running() const;
    std::optional<DWORD> exitCode() const;  // nothing while running or never started
    DWORD pid() const { return info_.dwProcessId; }
    DWORD mainThreadId() const { return info_.dwThreadId; }
    HANDLE handle() const { return info_.hProcess; }
    DWORD startError() const { return startError_; }

    // The command line CreateProcessW receives: each part quoted so that
    // CommandLineToArgvW gives it back unchanged (spaces, quotes, backslashes).
    static std::wstring buildCommandLine(const std::wstring& program,
                                         const std::vector<std::wstring>& args);
    static std::wstring quoteArgument(const std::wstring& arg);

private:
    void close();

    PROCESS_INFORMATION info_{};
    DWORD startError_ = 0;
};

}  // namespace qztest
