#pragma once
// Resource numbers of the desktop program.
#define IDR_ACCELERATORS 109
#define IDD_ABOUT 142
#define IDC_ABOUT_SITE_LINK 1013
#define IDC_ABOUT_LICENSE_LINK 1009
#define IDM_ACCEL_HELP 104
#define IDM_ACCEL_TAB 32771
#define IDI_DESKHUB 135
// The button bar's options menu (its first popup).
#define IDR_OPTIONS_MENU 140
// The four-way cursor over the parts of the strip and of the search frame that drag them.
#define IDC_MOVE 130
// The search list's icon cell.
#define IDB_SEARCH_ROW 139

// The workstation strip: its context menu and the rename dialog.
#define IDR_STRIP_MENU 109
#define IDD_NAME_WORKSTATION 103
#define IDC_NAME_PROMPT 1001
#define IDC_NAME_EDIT 1002
#define IDM_SORT_BY_NAME 32828
#define IDM_SORT_BY_TYPE 32829
#define IDM_SORT_BY_TIME 32830
#define IDM_AUTO_ARRANGE 32831
#define IDM_REFRESH_DESKTOP 32832
#define IDM_SHOW_ALL_ICONS 32833
#define IDM_RESTORE_ALL_WINDOWS 32834
#define IDM_CHANGE_WALLPAPER 32835
#define IDM_RENAME_WORKSTATION 32836
#define IDM_ADD_WORKSTATION 32837
#define IDM_DELETE_WORKSTATION 32838
