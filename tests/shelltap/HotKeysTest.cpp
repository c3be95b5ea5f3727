// The hot-key table of the keyboard hook, row by row, with the cases where a row is taken but posts nothing.
#include <gtest/gtest.h>

#include "share/DeskMessages.h"
#include "shelltap/HotKeys.h"

namespace {

// One bit for each input the hot-key decision reads. Case rows combine them with |, key() spreads
// the bits over a KeyRelease, and the test compares what decideHotKey makes of it with the row.
// AltFlag and Alt are separate bits because the two can differ: VK_LEFT with AltFlag | Alt expects
// wParam 1, while Ctrl | Alt without AltFlag expects 0x10001.
enum Mods : unsigned { None = 0, AltFlag = 1, Ctrl = 2, Alt = 4, Shift = 8, Win = 16, AltTabUp = 32 };

KeyRelease key(DWORD virtualKey, unsigned mods)
{
    KeyRelease k;
    k.virtualKey = virtualKey;
    k.altFlag = mods & AltFlag;
    k.ctrlDown = mods & Ctrl;
    k.altDown = mods & Alt;
    k.shiftDown = mods & Shift;
    k.windowsKeyDown = mods & Win;
    k.altTabWindowExists = mods & AltTabUp;
    return k;
}

struct Case
{
    const char* name;
    DWORD virtualKey;
    unsigned mods;
    HotKeyRequest::Receiver receiver;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// In the switch rows lParam gives the direction, 0 for left and 1 for right. The wParam of the
// rows that carry, 0x10001, has 1 in both its low and its high word, where the plain switch has 1
// in the low word alone.
const Case cases[] = {
    {"alt tab with switch window arms switcher", VK_TAB, AltFlag | Alt | AltTabUp, HotKeyRequest::SwitchingManager,
     WM_DESK_RESTORE_WINDOW, 1, 0},
    {"alt tab without switch window", VK_TAB, AltFlag | Alt, HotKeyRequest::None, 0, 0, 0},
    {"tab without alt flag", VK_TAB, AltTabUp, HotKeyRequest::None, 0, 0, 0},
    {"win s toggles search", 'S', Win, HotKeyRequest::ShrinkWindow, WM_DESK_TOGGLE_SEARCH, 0, 0},
    {"s without windows key", 'S', Ctrl | Alt, HotKeyRequest::None, 0, 0, 0},
    {"alt left previous", VK_LEFT, AltFlag | Alt, HotKeyRequest::ShrinkWindow, WM_DESK_SWITCH_WORKSTATION, 1, 0},
    {"alt right next", VK_RIGHT, AltFlag | Alt, HotKeyRequest::ShrinkWindow, WM_DESK_SWITCH_WORKSTATION, 1, 1},
    {"alt shift left decided by alt row", VK_LEFT, AltFlag | Alt | Shift, HotKeyRequest::None, 0, 0, 0},
    {"alt shift right decided by alt row", VK_RIGHT, AltFlag | Alt | Shift, HotKeyRequest::None, 0, 0, 0},
    {"alt flag with ctrl stays relative", VK_RIGHT, AltFlag | Alt | Ctrl, HotKeyRequest::ShrinkWindow,
     WM_DESK_SWITCH_WORKSTATION, 1, 1},
    {"ctrl alt left carries", VK_LEFT, Ctrl | Alt, HotKeyRequest::ShrinkWindow, WM_DESK_SWITCH_WORKSTATION, 0x10001,
     0},
    {"ctrl alt right carries", VK_RIGHT, Ctrl | Alt, HotKeyRequest::ShrinkWindow, WM_DESK_SWITCH_WORKSTATION,
     0x10001, 1},
    {"ctrl alt shift left does nothing", VK_LEFT, Ctrl | Alt | Shift, HotKeyRequest::None, 0, 0, 0},
    {"ctrl alt shift right still carries", VK_RIGHT, Ctrl | Alt | Shift, HotKeyRequest::ShrinkWindow,
     WM_DESK_SWITCH_WORKSTATION, 0x10001, 1},
    {"ctrl right without alt", VK_RIGHT, Ctrl, HotKeyRequest::None, 0, 0, 0},
    {"plain key", 'A', Ctrl | Alt | Win, HotKeyRequest::None, 0, 0, 0},
};

TEST(HotKeys, TableOfReleasedKeys)
{
    for (const Case& c : cases) {
        // Names the row in a failure message. The checks below are EXPECTs, so one failing row
        // does not hide the rows after it.
        SCOPED_TRACE(c.name);
        const HotKeyRequest request = decideHotKey(key(c.virtualKey, c.mods));
        EXPECT_EQ(request.receiver, c.receiver);
        // With no receiver nothing is posted, so the zeros in those rows are not compared with the
        // request.
        if (c.receiver == HotKeyRequest::None)
            continue;
        EXPECT_EQ(request.message, c.message);
        EXPECT_EQ(request.wParam, c.wParam);
        EXPECT_EQ(request.lParam, c.lParam);
    }
}

}  // namespace
