/*
 * Decides from a message's parameters and the current number of workstations whether a request may
 * be acted on. One switch picks the rule for each message, and the helpers below it unpack the
 * parameters that hold more than an index. Nothing is stored or changed, so the answer holds only
 * for the count passed in.
 */
#include "shelltap/DeskMessageCheck.h"

#include "share/DeskMessages.h"

namespace {
constexpr WORD KeepArrangement = 0xFFFF;
constexpr WORD LastSortType = 2;  // 0 name, 1 type then name, 2 last-write time
}

bool DeskMessageCheck::isListViewRequestValid(UINT message, WPARAM wParam, LPARAM lParam, int workstationCount)
{
    // Signed, so that -1 can be recognised for the wallpaper reload and fails the index checks
    // elsewhere.
    const LPARAM index = static_cast<LPARAM>(wParam);
    switch (message) {
    case WM_DESK_MOVE_ICONS:
        return isIndex(index, workstationCount);
    case WM_DESK_ARRANGE_ICONS:
        return isArrangeRequestValid(wParam);
    case WM_DESK_ADD_WORKSTATION:
        // Only the new last workstation, and never beyond the limit.
        return workstationCount < MaxWorkstations && index == workstationCount;
    case WM_DESK_DELETE_WORKSTATION:
        return isDeleteRequestValid(wParam, lParam, workstationCount);
    case WM_DESK_SWITCH_WORKSTATION:
        return isSwitchRequestValid(wParam, lParam, workstationCount);
    case WM_DESK_RELOAD_WALLPAPER:
        return index == -1 || isIndex(index, workstationCount);
    case WM_DESK_SET_CARRIED_WINDOW:
        return IsWindow(reinterpret_cast<HWND>(lParam)) != FALSE;
    default:
        return true;
    }
}

bool DeskMessageCheck::isArrangeRequestValid(WPARAM wParam)
{
    // The low word is the sort type, the high word a 0 or 1 flag: 0x00010002 passes, 0x00020001
    // fails. With KeepArrangement the high word is not looked at.
    const WORD sortType = LOWORD(wParam);
    if (sortType == KeepArrangement)
        return true;
    return sortType <= LastSortType && HIWORD(wParam) <= 1;
}

bool DeskMessageCheck::isSwitchRequestValid(WPARAM wParam, LPARAM lParam, int workstationCount)
{
    // Bit 16 may be set, any other bit rejects the request: 0x10000 passes, 0x10001 does not.
    const bool onlyCarryFlag = (wParam & ~static_cast<WPARAM>(0x10000)) == 0;
    return onlyCarryFlag && isIndex(lParam, workstationCount);
}

// With three workstations the deleted index may be 0 to 2, the new current one only 0 or 1.
bool DeskMessageCheck::isDeleteRequestValid(WPARAM wParam, LPARAM lParam, int workstationCount)
{
    // The last workstation is never deleted; the new current one counts in the numbering after the deletion.
    return workstationCount > 1 && isIndex(static_cast<LPARAM>(wParam), workstationCount)
        && isIndex(lParam, workstationCount - 1);
}
