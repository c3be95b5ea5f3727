#pragma once
// The private window messages between deskhub's windows, the shell's desktop list view (as shelltap subclasses it)
// and tilehost's widget windows. No message of the range carries a pointer: every parameter is a plain number or a
// window handle, and receivers check them before use because any process of the session can post them.
#include <windows.h>

constexpr UINT WM_DESK_FIRST = 3025;
constexpr UINT WM_DESK_MOVE_ICONS = 3027;
constexpr UINT WM_DESK_HOOK_INIT = 3028;  // a thread message
constexpr UINT WM_DESK_STEP_WORKSTATION = 3029;
constexpr UINT WM_DESK_RESTORE_WINDOW = 3030;
constexpr UINT WM_DESK_ARRANGE_ICONS = 3031;
constexpr UINT WM_DESK_ADD_WORKSTATION = 3032;
constexpr UINT WM_DESK_DELETE_WORKSTATION = 3033;
constexpr UINT WM_DESK_QUERY_WORKSTATION_EMPTY = 3034;
constexpr UINT WM_DESK_SWITCH_WORKSTATION = 3035;
constexpr UINT WM_DESK_RELOAD_WALLPAPER = 3036;
constexpr UINT WM_DESK_QUIT = 3037;
constexpr UINT WM_DESK_SHOW_ALL = 3038;
constexpr UINT WM_DESK_SWITCH_DONE = 3040;
constexpr UINT WM_DESK_QUERY_STATE = 3041;
constexpr UINT WM_DESK_TOGGLE_SEARCH = 3042;
constexpr UINT WM_DESK_SET_CARRIED_WINDOW = 3044;
constexpr UINT WM_DESK_SHOW_STRIP = 3046;
constexpr UINT WM_DESK_SHOW_BUTTON_BAR = 3047;
constexpr UINT WM_DESK_SHOW_TIP = 3048;
constexpr UINT WM_DESK_SET_SCROLL_EFFECT = 3050;
constexpr UINT WM_DESK_SLIDESHOW_WARNING = 3051;
constexpr UINT WM_DESK_DESKTOP_LBUTTONUP = 3052;
constexpr UINT WM_DESK_HANDLE_FOLLOW = 3053;
constexpr UINT WM_DESK_WIDGET_MOVED = 3054;
constexpr UINT WM_DESK_LAST = 3063;

// wParam of WM_DESK_HOOK_INIT: deskhub and the desktop start-up always post 1; other values are ignored.
constexpr WPARAM HOOK_INIT_START = 1;

// Sources of WM_DESK_RESTORE_WINDOW.
constexpr WPARAM RESTORE_FROM_ALT_TAB = 1;
constexpr WPARAM RESTORE_FROM_TASK_BAR = 2;
constexpr WPARAM RESTORE_ALL = 3;

// Failure codes of the in-shell start-up, sent as lParam of WM_DESK_QUIT with wParam 1.
constexpr int DESK_ERR_NO_LIST_VIEW = 102;
constexpr int DESK_ERR_STARTUP_STEP = 103;
constexpr int DESK_ERR_DELETE_WALLPAPER = 109;
constexpr int DESK_ERR_OUT_OF_MEMORY = 111;
constexpr int DESK_ERR_EXCEPTION = 117;
constexpr int DESK_ERR_WALLPAPER_STRIP = 118;
constexpr int DESK_ERR_WALLPAPER_FILE = 134;
constexpr int DESK_ERR_SHELL_NAMESPACE = 135;

// Window classes of the receivers, found with an empty window name.
constexpr const wchar_t* SHRINK_WINDOW_CLASS = L"TLX Shrink Window";
constexpr const wchar_t* BUTTON_BAR_CLASS = L"TLX Button Bar";
constexpr const wchar_t* SWITCHING_MANAGER_CLASS = L"TLX Switching-Wnd Manager";

// The named event of the start-up handshake (manual reset).
constexpr const wchar_t* DESK_WAIT_EVENT_NAME = L"_QZ_WAIT_EVENT_OBJECT_";

inline bool isDeskMessage(UINT message)
{
    return message >= WM_DESK_FIRST && message <= WM_DESK_LAST;
}
