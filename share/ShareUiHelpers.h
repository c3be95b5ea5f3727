#pragma once
// Small Win32 helpers used by the widget host, the desktop program and the manager.
#include <windows.h>

// A "tooltips_class32" popup owned by `owner` with one tool over `rect`. subclass: the tip watches the
// owner's mouse messages itself (TTF_SUBCLASS), so the owner relays nothing. Null on failure.
HWND CreateToolTipForRect(HINSTANCE instance, HWND owner, const RECT& rect, const wchar_t* text, bool subclass);

// The live state of the primary mouse button (swapped buttons honoured); valid inside modal loops.
bool isMouseLeftButtonDown();
// Test seam: -1 reads the real button, 0 forces up, 1 forces down.
void setMouseLeftButtonOverride(int state);

// Modal dialogs that show a widget's code (and address) in read-only boxes with copy buttons.
// Lengths are in UTF-16 units; a negative length means NUL-terminated; texts are capped at 1M units.
// An empty address hides the address row. Under the test seam of CShareInfo they record and return.
void showDialogCode(const wchar_t* code, int codeLength, HWND parent);
void showQZUrlDialogCode(const wchar_t* url, int urlLength, const wchar_t* code, int codeLength, HWND parent);
