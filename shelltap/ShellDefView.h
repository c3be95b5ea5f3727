#pragma once
// The desktop's view window "SHELLDLL_DefView" inside the shell: its subclass.
#include <windows.h>

int subclassDefView();
// Also closes this process's handle of the wait event, which belongs to the view's lifetime in the shell.
int unsubclassDefView();
bool isDefViewSubclassed();
LRESULT CALLBACK defViewSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Puts back the items a drag moved while auto-arrange was on (from the list view on Vista, the view on 7).
void restoreRememberedPositions();
