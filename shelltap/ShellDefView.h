#pragma once
// The desktop's view window "SHELLDLL_DefView" inside the shell: its subclass.
#include <windows.h>

int subclassDefView();
// Also closes this process's handle of the wait event, which belongs to the view's lifetime in the shell.
int unsubclassDefView();
bool isDefViewSubclassed();
LRESULT CALLBACK defViewSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
