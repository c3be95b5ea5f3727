#pragma once
// The rules of widget-host supervision that need no process: names, command lines, positions and the
// watchdog's decision.
#include <windows.h>
#include <string>

// "DesktopCommunWidgetExe" + the instance pointer (8 upper-case hex digits) + id and counter (lower hex).
std::string makeHostChannelName(const void* instance, int instanceId, unsigned counter);

// The host's command line: the program path (quoted, so a folder with spaces keeps the arguments apart),
// the channel in quotes, the id in decimal, "true"/"false" in quotes.
std::wstring makeHostCommandLine(const std::wstring& programFolder, const std::wstring& channelName,
                                 int instanceId, bool notify);

// The cascade of default positions: a quarter of the screen plus offsets stepping by 20, wrapping before
// they come within 400 pixels of the right or bottom edge.
struct CascadePosition
{
    int offsetX = 0;
    int offsetY = 0;
    POINT next(int screenWidth, int screenHeight);
};

// Whether a widget rectangle lies (even partly) on the current workstation; the rectangle is moved by
// (its workstation - current) virtual-screen widths when both are known and differ.
bool liesOnWorkstation(const RECT& widget, int widgetDesktop, int currentDesktop, bool stripExists,
                       int virtualWidth, int virtualHeight);

enum EnumWatchdogAction
{
    EWA_PING = 0,
    EWA_WAIT = 1,
    EWA_DIALOG_ENDED = 2,    // dialog state 1: the host ended without saying so
    EWA_DIALOG_SILENT = 3    // dialog state 2: the host stopped answering
};
// sinceHeartbeat: unsigned tick difference; hostGone: no channel or the process has ended.
EnumWatchdogAction watchdogDecision(DWORD sinceHeartbeat, bool hostGone);

// Where the error dialog goes: centred over area on each axis where it is smaller; unmoved (false) when
// the area has no width or height.
bool errorDialogOrigin(const RECT& area, SIZE dialog, POINT& origin);
