/*
 * Maps a released key and its modifiers to a message and the window meant to receive it, without
 * sending anything. The rows are tried in order, and a key settled by an earlier row never reaches
 * a later one. An empty result, with receiver None, means the key is no hot key.
 */
#include "shelltap/HotKeys.h"

#include "share/DeskMessages.h"

namespace {
constexpr WPARAM RelativeSwitch = 1;
// The relative switch, 1, with the high word set as well.
constexpr WPARAM CarryingSwitch = 0x10001;
constexpr LPARAM Previous = 0;
constexpr LPARAM Next = 1;

HotKeyRequest toShrinkWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    return {HotKeyRequest::ShrinkWindow, message, wParam, lParam};
}
}  // namespace

HotKeyRequest decideHotKey(const KeyRelease& key)
{
    const bool isLeft = key.virtualKey == VK_LEFT;
    const bool isRight = key.virtualKey == VK_RIGHT;
    if (key.virtualKey == VK_TAB && key.altFlag) {
        if (!key.altTabWindowExists)
            return {};
        return {HotKeyRequest::SwitchingManager, WM_DESK_RESTORE_WINDOW, RESTORE_FROM_ALT_TAB, 0};
    }
    if (key.virtualKey == 'S')
        return key.windowsKeyDown ? toShrinkWindow(WM_DESK_TOGGLE_SEARCH, 0, 0) : HotKeyRequest{};
    if ((isLeft || isRight) && key.altFlag) {
        if (key.shiftDown)
            return {};
        return toShrinkWindow(WM_DESK_SWITCH_WORKSTATION, RelativeSwitch, isRight ? Next : Previous);
    }
    // Reached only when the event's own Alt flag is off; altDown is the separately polled key
    // state.
    if (isLeft && key.ctrlDown && key.altDown)
        return key.shiftDown ? HotKeyRequest{} : toShrinkWindow(WM_DESK_SWITCH_WORKSTATION, CarryingSwitch, Previous);
    if (isRight && key.ctrlDown && key.altDown)
        return toShrinkWindow(WM_DESK_SWITCH_WORKSTATION, CarryingSwitch, Next);
    return {};
}
