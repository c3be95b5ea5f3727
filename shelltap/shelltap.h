#pragma once
// The library's entry: the exported installers, the four hook procedures, and the in-shell start-up and tear-down.
#include <windows.h>

extern "C" {
// Exported as _InstallShellLatch@0, _InstallAltTabWinHook@0 and _UninstallShellLatch@0 (see shelltap.def).
int __stdcall InstallShellLatch();
int __stdcall InstallAltTabWinHook();
int __stdcall UninstallShellLatch();
}

LRESULT CALLBACK desktopGetMessageHook(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK taskbarGetMessageHook(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK altTabCallWndRetHook(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK keyboardLowLevelHook(int code, WPARAM wParam, LPARAM lParam);

void startOnDesktopThread();
// True when the task-bar part has run for a desktop start-up of this process (the wait event is then due).
bool startOnTaskbarThread();
// Undoes the in-shell work, on the desktop thread (WM_DESK_QUIT to the list view): the task-bar thread undoes its
// own part when asked. Does nothing outside the process where the desktop start-up ran, and the second time; once
// done, a new start-up may run.
void stopInShell();
// On the desktop thread, once the watched deskhub has ended without its quit: its windows and items of every
// workstation back on the screen, then stopInShell(). Does nothing while that deskhub runs.
void stopAfterDeskhubEnded();
// The task-bar thread's part of the tear-down, on that thread.
void undoTaskbarWork();
