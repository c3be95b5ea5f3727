#pragma once
// Closing a widget instance from the gallery: it leaves the desktop and stays in the library. When no
// command of the desktop program will report the close (the program is not attached, or the instance
// was hidden already), the gallery tells itself with qzEVT_WIDGET_CLOSED so that the tile goes at once.
class qzLibrary;
class qzObjectIns;

// Whether the desktop program is attached and will report the instance's closing itself.
bool isDesktopProgramConnected(qzLibrary* library);
// Whether the desktop program's process is known to be gone (a channel exists and its peer is not alive).
bool isDesktopProgramGone(qzLibrary* library);
// Returns whether the instance was closed; null does nothing.
bool closeWidgetInstanceAndReport(qzLibrary* library, qzObjectIns* instance);
