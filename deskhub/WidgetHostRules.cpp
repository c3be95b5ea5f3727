/*
 * Computes names, positions and decisions for widget hosts purely from the arguments.
 * CascadePosition alone remembers something between calls, namely the offsets for the next
 * position.
 */
#include "deskhub/WidgetHostRules.h"

#include <cstdio>

std::string makeHostChannelName(const void* instance, int instanceId, unsigned counter)
{
    // The cast keeps the low 32 bits of the pointer, so it fills exactly 8 digits. Pointer 0x12AB,
    // id 10 and counter 31 end the name in 000012ABa1f.
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "DesktopCommunWidgetExe%08X%x%x",
                  static_cast<unsigned>(reinterpret_cast<UINT_PTR>(instance)), static_cast<unsigned>(instanceId),
                  counter);
    return buffer;
}

std::wstring makeHostCommandLine(const std::wstring& programFolder, const std::wstring& channelName,
                                 int instanceId, bool notify)
{
    return L"\"" + programFolder + L"\\tilehost.exe\" \"" + channelName + L"\" " + std::to_wstring(instanceId) +
           L" \"" + (notify ? L"true" : L"false") + L"\"";
}

POINT CascadePosition::next(int screenWidth, int screenHeight)
{
    // The current offsets are used first and then advanced, and each axis wraps by itself. On
    // 1024x768 the first position is (256,192); y wraps once its offset reaches 180, so the tenth
    // position is (436,192).
    POINT at{screenWidth / 4 + offsetX, screenHeight / 4 + offsetY};
    offsetX += 20;
    offsetY += 20;
    if (screenWidth / 4 + offsetX >= screenWidth - 400)
        offsetX = 0;
    if (screenHeight / 4 + offsetY >= screenHeight - 400)
        offsetY = 0;
    return at;
}

bool liesOnWorkstation(const RECT& widget, int widgetDesktop, int currentDesktop, bool stripExists,
                       int virtualWidth, int virtualHeight)
{
    RECT moved = widget;
    // With a width of 1920, a widget at 100..300 on workstation 2 seen from 1 moves to 2020..2220
    // and is off the screen.
    if (widgetDesktop != -1 && currentDesktop != -1 && stripExists && widgetDesktop != currentDesktop) {
        const int shift = (widgetDesktop - currentDesktop) * virtualWidth;
        moved.left += shift;
        moved.right += shift;
    }
    RECT screen{0, 0, virtualWidth, virtualHeight};
    RECT common;
    return IntersectRect(&common, &moved, &screen) != 0;
}

EnumWatchdogAction watchdogDecision(DWORD sinceHeartbeat, bool hostGone)
{
    // Tested first, so a host that is gone after 12000 ms counts as ended, not silent. At 6000 ms
    // a living host is merely waited for, and up to 5000 ms even a missing one yields a ping.
    if (sinceHeartbeat > 5000 && hostGone)
        return EWA_DIALOG_ENDED;
    if (sinceHeartbeat > 10000)
        return EWA_DIALOG_SILENT;
    if (sinceHeartbeat > 5000)
        return EWA_WAIT;
    return EWA_PING;
}

bool errorDialogOrigin(const RECT& area, SIZE dialog, POINT& origin)
{
    const LONG width = area.right - area.left;
    const LONG height = area.bottom - area.top;
    if (width == 0 || height == 0)
        return false;
    // A dialog 300 wide over an area 1000 wide starts 350 from its left; one that is too large
    // starts at the area's edge.
    origin.x = area.left + (dialog.cx < width ? (width - dialog.cx) / 2 : 0);
    origin.y = area.top + (dialog.cy < height ? (height - dialog.cy) / 2 : 0);
    return true;
}
