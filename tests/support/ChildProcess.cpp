/*
 * Starts one child process per object and owns its two handles until the object is destroyed or
 * assigned over. start() turns the arguments, environment and folder into the forms CreateProcessW
 * takes and fills info_ only on success. The process handle in info_ is the shared state: the
 * waiting, killing and querying methods test it first, so they also work on an object that never
 * started anything. Moving hands the handles over and empties the source, so one object ends the
 * child and closes them.
 */
#include "ChildProcess.h"

#include <map>

namespace qztest {

namespace {

// Environment variable names compare case-insensitively on Windows.
struct NoCaseLess {
    // Makes PATH and Path the same map key, so an override replaces the inherited variable instead
    // of adding a second one.
    bool operator()(const std::wstring& a, const std::wstring& b) const {
        return _wcsicmp(a.c_str(), b.c_str()) < 0;
    }
};

// This process's environment with `extra` laid over it, as the double-NUL
// terminated block CreateProcessW takes (it expects the entries sorted).
std::wstring environmentBlock(const EnvVars& extra) {
    std::map<std::wstring, std::wstring, NoCaseLess> vars;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        // Each entry ends in a NUL and an empty entry ends the block, so the step is the entry's
        // length plus one.
        for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
            std::wstring text(entry);
            // Entries like "=C:=C:\dir" keep their leading '='.
            const auto eq = text.find(L'=', 1);
            if (eq != std::wstring::npos) vars[text.substr(0, eq)] = text.substr(eq + 1);
        }
        FreeEnvironmentStringsW(block);
    }
    // Laid over last, so the extra value wins. When names differ only in case, the inherited
    // spelling stays as the key.
    for (const auto& [name, value] : extra) vars[name] = value;
    std::wstring result;
    for (const auto& [name, value] : vars) {
        result += name;
        result += L'=';
        result += value;
        result += L'\0';
    }
    result += L'\0';
    return result;
}

std::wstring folderOf(const std::wstring& path) {
    // Without a separator the result is empty, and start() then passes null so that the child gets
    // this process's current folder.
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

ChildProcess::~ChildProcess() {
    // Closing the handles alone would leave the child running, so it is ended first.
    if (running()) kill();
    close();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : info_(other.info_), startError_(other.startError_) {
    // Without this both objects would close the same handles, and the source's destructor would
    // end the child.
    other.info_ = PROCESS_INFORMATION{};
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    // Assigning an object to itself must not kill its own child.
    if (this != &other) {
        if (running()) kill();
        close();
        info_ = other.info_;
        startError_ = other.startError_;
        other.info_ = PROCESS_INFORMATION{};
    }
    return *this;
}

std::wstring ChildProcess::quoteArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring quoted = L"\"";
    // Backslashes are held back until the next character shows whether they need doubling. For
    // a\"b one is pending at the quote, so 1 * 2 + 1 = 3 are written before it.
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes only escape when a quote follows them.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');  // the closing quote follows
    quoted += L'"';
    return quoted;
}

std::wstring ChildProcess::buildCommandLine(const std::wstring& program,
                                            const std::vector<std::wstring>& args) {
    // The program name is parsed without escapes: quote it whole.
    std::wstring line = L"\"" + program + L"\"";
    for (const auto& arg : args) line += L" " + quoteArgument(arg);
    return line;
}

bool ChildProcess::start(const std::wstring& program, const std::vector<std::wstring>& args,
                         const ChildOptions& options) {
    // A child that has ended still counts as held, because its handles stay open for exitCode().
    if (info_.hProcess) {
        startError_ = ERROR_ALREADY_EXISTS;
        return false;
    }
    // These are modifiable copies because CreateProcessW may write into the command line, and they
    // must outlive the call.
    std::wstring commandLine = buildCommandLine(program, args);
    std::wstring environment = environmentBlock(options.extraEnv);
    std::wstring workingDir = options.workingDir.empty() ? folderOf(program) : options.workingDir;
    std::wstring desktop = options.desktop;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!desktop.empty()) startup.lpDesktop = &desktop[0];
    PROCESS_INFORMATION info{};
    const BOOL ok = CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                                   CREATE_UNICODE_ENVIRONMENT, &environment[0],
                                   workingDir.empty() ? nullptr : workingDir.c_str(), &startup,
                                   &info);
    if (!ok) {
        startError_ = GetLastError();
        return false;
    }
    startError_ = 0;
    info_ = info;
    return true;
}

std::optional<DWORD> ChildProcess::waitForExit(int timeoutMs) {
    if (!info_.hProcess) return std::nullopt;
    // A negative time-out becomes 0, so -1 polls once here instead of waiting forever.
    if (WaitForSingleObject(info_.hProcess, timeoutMs < 0 ? 0 : DWORD(timeoutMs)) != WAIT_OBJECT_0)
        return std::nullopt;
    return exitCode();
}

bool ChildProcess::kill(UINT exitCode, int timeoutMs) {
    if (!info_.hProcess) return true;
    // TerminateProcess only begins the ending, hence the wait below. A child that already ended
    // keeps its own exit code.
    if (running()) TerminateProcess(info_.hProcess, exitCode);
    return WaitForSingleObject(info_.hProcess, DWORD(timeoutMs)) == WAIT_OBJECT_0;
}

bool ChildProcess::running() const {
    return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> ChildProcess::exitCode() const {
    DWORD code = 0;
    // The running check comes first because GetExitCodeProcess also succeeds for a live process,
    // giving STILL_ACTIVE (259) as if it were a code.
    if (!info_.hProcess || running() || !GetExitCodeProcess(info_.hProcess, &code))
        return std::nullopt;
    return code;
}

void ChildProcess::close() {
    if (info_.hThread) CloseHandle(info_.hThread);
    if (info_.hProcess) CloseHandle(info_.hProcess);
    // Zeroed so that a second close does nothing and pid() reads 0.
    info_ = PROCESS_INFORMATION{};
}

}  // namespace qztest
