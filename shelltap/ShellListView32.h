#pragma once
// The desktop list view (the "SysListView32" child of "SHELLDLL_DefView") inside the shell: its subclass and the
// receiving end of deskhub's private messages.
#include <windows.h>

#include <optional>

class CDskWstMnr;
// This process's workstations, made on first use on the desktop thread.
CDskWstMnr& workstations();

// Subclasses the list view and starts the workstations; 0 with the start-up code set on failure.
int subclassDesktopListView();
int unsubclassDesktopListView();
bool isDesktopListViewSubclassed();

// Free placement while subclassed, arranged placement once given back to the shell.
void setFreePlacementStyle(HWND listView);
void setArrangedStyle(HWND listView);

LRESULT CALLBACK listViewSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Our answer to a message of the list view, or nothing when it goes on to the shell's procedure.
std::optional<LRESULT> handleListViewMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
