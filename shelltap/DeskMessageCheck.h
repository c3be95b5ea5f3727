#pragma once
// Range checks of the parameters that reach the desktop list view from other processes. A request that fails is
// ignored (and logged by the caller) before any handler sees it: the indices address workstation records, the
// configuration and wallpaper file names inside the shell's process.
#include <windows.h>

#include "share/CCfgFile.h"

class DeskMessageCheck
{
public:
    static constexpr int MaxWorkstations = CCfgFile::MaxWorkstationCount;

    // True when the list view may act on (message, wParam, lParam) while it holds workstationCount workstations
    // (its own records, not the configuration: deskhub writes a lowered count before it asks for a deletion).
    // Messages that carry nothing to check are always valid; the scroll effect is clamped by its receiver.
    static bool isListViewRequestValid(UINT message, WPARAM wParam, LPARAM lParam, int workstationCount);

private:
    static bool isIndex(LPARAM value, int count) { return value >= 0 && value < count; }
    static bool isArrangeRequestValid(WPARAM wParam);
    static bool isSwitchRequestValid(WPARAM wParam, LPARAM lParam, int workstationCount);
    static bool isDeleteRequestValid(WPARAM wParam, LPARAM lParam, int workstationCount);
};
