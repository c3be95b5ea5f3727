#pragma once
// The task bar's task-switch band and its task-button window inside the shell: how they are found, and their
// subclasses. The task-button window's thread is the task-bar thread the library hooks.
#include <windows.h>

HWND getTaskBand();
HWND getTaskButtonWindow();

int subclassTaskBand();
int unsubclassTaskBand();
int subclassTaskButtons();
int unsubclassTaskButtons();
bool isTaskBandSubclassed();
// From the desktop thread: has the task-bar thread undo its subclasses, waiting a bounded time for it.
void askTaskbarThreadToUndo();

LRESULT CALLBACK taskBandSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK taskButtonSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Windows 7: a press and release on a task-bar thumbnail arm the report as one on a button does.
void trackThumbnailClick(UINT message);
