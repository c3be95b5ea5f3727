#pragma once
// The about dialog of the button bar's options menu.
#include <windows.h>

class CAboutDlg
{
public:
    // Shown modally over parent.
    explicit CAboutDlg(HWND parent);
    virtual ~CAboutDlg() = default;

    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

private:
    static INT_PTR HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

public:
    // The support site; a setting of the installation (section SERVER, key Support), with this default.
    static const wchar_t* const DefaultSupportSite;
};
