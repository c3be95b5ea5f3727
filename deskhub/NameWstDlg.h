#pragma once
// The dialog that renames a workstation: at most 7 characters, opened at the cursor.
#include <windows.h>

#include <string>

class CNameWstDlg
{
public:
    static constexpr int MaxNameLength = 7;

    // The name passes in and out of the dialog through this string; OK overwrites it, Cancel leaves it.
    static std::wstring& SharedName();
    // 1 for OK, 0 for Cancel.
    static INT_PTR Run(HWND owner);
    // Keeps the dialog's top-left corner at the cursor unless it would pass the right or bottom screen edge.
    static POINT PlaceAtCursor(POINT cursor, SIZE dialog, SIZE screen);

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static void OnInitDialog(HWND dialog);
};
