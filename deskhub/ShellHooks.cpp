/*
 * Loads the hook library, calls its exported entry points and waits until its code inside the
 * shell answers through a named event. install() goes through load() and runHandshake(); only a
 * complete handshake looks up the optional Alt-Tab entry that installAltTabHookIfMissing() then
 * tries until it succeeds. A failed install() may leave the library loaded, and uninstall() is
 * what releases it. The event outlives uninstall() and is closed by the destructor.
 */
#include "deskhub/ShellHooks.h"

#include "deskhub/AppLogSource.h"
#include "deskhub/SentMessageWait.h"

#include "share/CErrLog.h"
#include "share/DeskMessages.h"
#include "shelltap/WaitEventName.h"

ShellHooks::ShellHooks(std::wstring libraryPath)
    : libraryPath_(libraryPath.empty() ? programFolderLibraryPath() : std::move(libraryPath))
{
}

ShellHooks::~ShellHooks()
{
    uninstall();
    if (waitEvent_)
        CloseHandle(waitEvent_);
}

std::wstring ShellHooks::programFolderLibraryPath()
{
    // The buffer grows until the whole path fits; a path that cannot be read gives no library at all.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::wstring();
        // A truncated path returns the full buffer size, so only a smaller length proves that it
        // fitted. The sizes run 260, 520, 1040 and so on up to 33280, where the search gives up.
        if (length < path.size()) {
            path.resize(length);
            return libraryPathBeside(path);
        }
        if (path.size() >= 32768)
            return std::wstring();
        path.resize(path.size() * 2);
    }
}

std::wstring ShellHooks::libraryPathBeside(const std::wstring& programPath)
{
    // Never by bare name: a library found on the search path would be carried into the shell by the hooks.
    const size_t separator = programPath.find_last_of(L"\\/");
    if (separator == std::wstring::npos || separator == 0)
        return std::wstring();
    return programPath.substr(0, separator + 1) + L"shelltap.dll";
}

bool ShellHooks::load()
{
    if (module_)
        return true;
    if (libraryPath_.empty()) {
        CErrLog::Write(AppLogSource, __LINE__, ERROR_PATH_NOT_FOUND, L"GetModuleFileNameW");
        return false;
    }
    const HMODULE module = LoadLibraryW(libraryPath_.c_str());
    if (!module) {
        CErrLog::Write(AppLogSource, __LINE__, GetLastError(), L"LoadLibraryW");
        return false;
    }
    // The exact decorated names matter: 32-bit __stdcall exports without arguments carry the
    // leading underscore and "@0".
    const auto install = reinterpret_cast<EntryPoint>(GetProcAddress(module, "_InstallShellLatch@0"));
    const auto uninstall = reinterpret_cast<EntryPoint>(GetProcAddress(module, "_UninstallShellLatch@0"));
    if (!install || !uninstall) {
        // Kept loaded, a later install would find the library in place and call the missing entry.
        CErrLog::Write(AppLogSource, __LINE__, GetLastError(), L"GetProcAddress");
        FreeLibrary(module);
        return false;
    }
    // Stored only after both lookups succeeded, so a set module_ guarantees both latch pointers.
    module_ = module;
    installShellLatch_ = install;
    uninstallShellLatch_ = uninstall;
    return true;
}

bool ShellHooks::install(HWND desktopListView, int& failureCode, const Handshake& handshake)
{
    // Preset for every early return; only a missing list view changes it, and success sets 0.
    failureCode = DESK_ERR_STARTUP_STEP;
    if (!load())
        return false;
    if (!desktopListView || !IsWindow(desktopListView)) {
        failureCode = DESK_ERR_NO_LIST_VIEW;
        return false;
    }
    if (!waitEvent_)
        waitEvent_ = CreateEventW(nullptr, TRUE, FALSE, waitEventName().c_str());
    if (!waitEvent_) {
        CErrLog::Write(AppLogSource, __LINE__, GetLastError(), L"CreateEventW");
        return false;
    }
    // The event is manual-reset: a signal left from an earlier run would pass for this handshake's
    // answer.
    ResetEvent(waitEvent_);
    if (!installShellLatch_())
        return false;
    const bool answered = runHandshake(desktopListView, handshake);
    ResetEvent(waitEvent_);
    if (!answered) {
        CErrLog::Write(AppLogSource, __LINE__, WAIT_TIMEOUT, L"shell hook handshake");
        return false;
    }
    installAltTabWinHook_ = reinterpret_cast<EntryPoint>(GetProcAddress(module_, "_InstallAltTabWinHook@0"));
    failureCode = 0;
    return true;
}

bool ShellHooks::runHandshake(HWND desktopListView, const Handshake& handshake)
{
    const DWORD thread = GetWindowThreadProcessId(desktopListView, nullptr);
    for (int attempt = 0; attempt < handshake.attempts; ++attempt) {
        // Posted again on each attempt, with the default values for about ten seconds (100 times
        // 100 ms).
        PostThreadMessageW(thread, WM_DESK_HOOK_INIT, 1, 0);
        if (waitServingSentMessages(waitEvent_, handshake.waitMs))
            return true;
    }
    return false;
}

bool ShellHooks::installAltTabHookIfMissing()
{
    if (altTabHookDone_)
        return true;
    if (!installAltTabWinHook_)
        return false;
    // A zero result leaves the flag false, so the next call tries again.
    altTabHookDone_ = installAltTabWinHook_() != 0;
    return altTabHookDone_;
}

void ShellHooks::uninstall()
{
    // The hooks go first because the entry point lives in the library. The cleared pointers make a
    // second call do nothing.
    if (uninstallShellLatch_)
        uninstallShellLatch_();
    if (module_)
        FreeLibrary(module_);
    module_ = nullptr;
    installShellLatch_ = uninstallShellLatch_ = installAltTabWinHook_ = nullptr;
    altTabHookDone_ = false;
}
