#pragma once
// The query box's edit control, subclassed: the release of a focus key (Tab, Up or Down) is also posted to the
// box's host, which moves the focus into the result list; the edit control handles every message as usual.
// GUI thread only.
#include <windows.h>

class CDskSrchInputEditCtrl
{
public:
    CDskSrchInputEditCtrl() = default;
    ~CDskSrchInputEditCtrl();
    CDskSrchInputEditCtrl(const CDskSrchInputEditCtrl&) = delete;
    CDskSrchInputEditCtrl& operator=(const CDskSrchInputEditCtrl&) = delete;

    // Subclasses the edit control; false (logged) when it cannot.
    bool Attach(HWND edit, HWND host);
    // Gives the control its own procedure back.
    void Detach();
    HWND GetHwnd() const { return edit; }

    // Tab, Up and Down: the keys that move the focus between the query box and the result list.
    static bool IsFocusKey(WPARAM key) { return key == VK_TAB || key == VK_UP || key == VK_DOWN; }

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR self);

    HWND edit = nullptr;
    HWND host = nullptr;
};
