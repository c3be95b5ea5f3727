#pragma once
// deskhub's side of the shell hook library: loads it from the program's folder, installs its hooks and runs the
// start-up handshake with its code inside the shell, keeps retrying the optional Alt-Tab hook, and removes it all.
#include <windows.h>

#include <string>

class ShellHooks
{
public:
    // The handshake: WM_DESK_HOOK_INIT posted to the list view's thread up to `attempts` times, each followed by a
    // wait of `waitMs` for the shell side's event.
    struct Handshake
    {
        int attempts = 100;
        DWORD waitMs = 100;
    };

    // libraryPath empty: "shelltap.dll" in the folder of the running program; when that folder cannot be read, the
    // path stays empty and install() fails.
    explicit ShellHooks(std::wstring libraryPath = std::wstring());
    ~ShellHooks();  // uninstall()
    ShellHooks(const ShellHooks&) = delete;
    ShellHooks& operator=(const ShellHooks&) = delete;

    // Loads the library, installs its hooks and waits for the shell side's answer. False with failureCode 102 when
    // there is no desktop list view, 103 when the library, an entry point, the installer or the handshake failed.
    // A failure inside the shell that still answered arrives later as WM_DESK_QUIT (1, code) at the strip.
    bool install(HWND desktopListView, int& failureCode, const Handshake& handshake);
    bool install(HWND desktopListView, int& failureCode) { return install(desktopListView, failureCode, Handshake()); }

    // For the message loop, after every message: true once the Alt-Tab hook is in place or not needed.
    bool installAltTabHookIfMissing();

    // Removes every hook and frees the library; safe to call more than once.
    void uninstall();

    bool loaded() const { return module_ != nullptr; }
    const std::wstring& libraryPath() const { return libraryPath_; }
    // "shelltap.dll" beside the running program; empty when the program's path cannot be read.
    static std::wstring programFolderLibraryPath();
    // "shelltap.dll" in the folder of programPath; empty when programPath names no folder.
    static std::wstring libraryPathBeside(const std::wstring& programPath);

private:
    using EntryPoint = int(__stdcall*)();

    bool load();
    bool runHandshake(HWND desktopListView, const Handshake& handshake);

    std::wstring libraryPath_;
    HMODULE module_ = nullptr;
    EntryPoint installShellLatch_ = nullptr;
    EntryPoint uninstallShellLatch_ = nullptr;
    EntryPoint installAltTabWinHook_ = nullptr;
    bool altTabHookDone_ = false;
    HANDLE waitEvent_ = nullptr;
};
