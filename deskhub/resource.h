#pragma once
// Resource numbers of the desktop program.
#define IDR_ACCELERATORS 109
#define IDD_ABOUT 142
#define IDC_ABOUT_SITE_LINK 1013
#define IDC_ABOUT_LICENSE_LINK 1009
#define IDM_ACCEL_HELP 104
#define IDM_ACCEL_TAB 32771
#define IDI_DESKHUB 135
