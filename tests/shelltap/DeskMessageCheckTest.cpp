// Parameters of requests that reach the desktop list view from other processes: in range or ignored.
#include <gtest/gtest.h>

#include "share/DeskMessages.h"
#include "shelltap/DeskMessageCheck.h"

namespace {

// Feeds isListViewRequestValid a table of messages with their two parameters and a workstation
// count, and compares its verdict with the expected one. No message is sent, so the rows exercise
// the check alone. Carried-window requests have a test of their own, since their handle has to
// belong to a window that exists at that moment.
struct Case
{
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int count;
    bool valid;
};

// As an unsigned WPARAM this is the largest value, so moving icons to it is out of range, while
// the reload, arrange and scroll effect rows expect it to pass.
constexpr WPARAM minusOne = static_cast<WPARAM>(-1);

// Indexes start at 0, so with a count of 3 the highest valid one is 2, while adding must name
// exactly 3. For a deletion lParam is the new current index among those that remain: of 3
// workstations 2 are left, so 1 passes and 2 does not. Arranging packs two values into wParam: (1
// << 16) | 2 is auto flag 1 with sort type 2.
const Case cases[] = {
    {"move icons to last", WM_DESK_MOVE_ICONS, 2, 1, 3, true},
    {"move icons past last", WM_DESK_MOVE_ICONS, 3, 1, 3, false},
    {"move icons negative", WM_DESK_MOVE_ICONS, minusOne, 0, 3, false},
    {"add the new last", WM_DESK_ADD_WORKSTATION, 3, 0, 3, true},
    {"add with a gap", WM_DESK_ADD_WORKSTATION, 4, 0, 3, false},
    {"add an existing index", WM_DESK_ADD_WORKSTATION, 1, 0, 3, false},
    {"add beyond seven", WM_DESK_ADD_WORKSTATION, 7, 0, 7, false},
    // The count is the shell side's own, from before the deletion: deskhub has already written the new one.
    {"delete current, new current before it", WM_DESK_DELETE_WORKSTATION, 2, 1, 3, true},
    {"delete down to one", WM_DESK_DELETE_WORKSTATION, 1, 0, 2, true},
    {"delete first, new current 0", WM_DESK_DELETE_WORKSTATION, 0, 0, 3, true},
    {"delete the only workstation", WM_DESK_DELETE_WORKSTATION, 0, 0, 1, false},
    {"delete out of range", WM_DESK_DELETE_WORKSTATION, 5, 0, 3, false},
    {"delete with new current past the new end", WM_DESK_DELETE_WORKSTATION, 1, 2, 3, false},
    {"switch to index", WM_DESK_SWITCH_WORKSTATION, 0, 2, 3, true},
    {"switch carrying", WM_DESK_SWITCH_WORKSTATION, 0x10000, 0, 3, true},
    {"switch past last", WM_DESK_SWITCH_WORKSTATION, 0, 3, 3, false},
    {"switch with unknown flags", WM_DESK_SWITCH_WORKSTATION, 0x20000, 0, 3, false},
    {"reload current", WM_DESK_RELOAD_WALLPAPER, minusOne, 0, 3, true},
    {"reload index", WM_DESK_RELOAD_WALLPAPER, 2, 0, 3, true},
    {"reload past last", WM_DESK_RELOAD_WALLPAPER, 3, 0, 3, false},
    {"arrange keep", WM_DESK_ARRANGE_ICONS, minusOne, 1, 3, true},
    {"arrange keep from start-up", WM_DESK_ARRANGE_ICONS, 0xFFFF, 1, 3, true},
    {"arrange by time, auto on", WM_DESK_ARRANGE_ICONS, (1 << 16) | 2, 0, 3, true},
    {"arrange unknown sort type", WM_DESK_ARRANGE_ICONS, 3, 0, 3, false},
    {"arrange unknown auto flag", WM_DESK_ARRANGE_ICONS, (2 << 16) | 1, 0, 3, false},
    {"scroll effect keep both", WM_DESK_SET_SCROLL_EFFECT, minusOne, -1, 3, true},
    {"scroll effect values", WM_DESK_SET_SCROLL_EFFECT, 10, 12, 3, true},
    {"scroll effect negative pause is clamped", WM_DESK_SET_SCROLL_EFFECT, static_cast<WPARAM>(-5), 10, 3, true},
    {"scroll effect zero steps is clamped", WM_DESK_SET_SCROLL_EFFECT, 10, 0, 3, true},
    {"quit carries nothing to check", WM_DESK_QUIT, 0, 0, 3, true},
};

TEST(DeskMessageCheck, ListViewRequests)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeskMessageCheck::isListViewRequestValid(c.message, c.wParam, c.lParam, c.count), c.valid);
    }
}

TEST(DeskMessageCheck, CarriedWindowMustExist)
{
    const HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const LPARAM handle = reinterpret_cast<LPARAM>(window);
    EXPECT_TRUE(DeskMessageCheck::isListViewRequestValid(WM_DESK_SET_CARRIED_WINDOW, 0, handle, 3));
    DestroyWindow(window);
    // The handle's value is unchanged, so what makes it fail now is that its window is gone.
    EXPECT_FALSE(DeskMessageCheck::isListViewRequestValid(WM_DESK_SET_CARRIED_WINDOW, 0, handle, 3));
    EXPECT_FALSE(DeskMessageCheck::isListViewRequestValid(WM_DESK_SET_CARRIED_WINDOW, 0, 0, 3));
}

}  // namespace
