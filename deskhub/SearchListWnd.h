#pragma once
// The popup host of the desktop search's result list: passes the list's drawing and notifications to it,
// rebuilds the entry table each time it is shown and hands a Tab released in the list on to the frame.
// GUI thread only.
#include "deskhub/BaseWnd.h"
#include "deskhub/DskSrchResListCtrl.h"

class CSearchListWnd : public CBaseWnd
{
public:
    CSearchListWnd();
    ~CSearchListWnd() override;

    // A popup owned by owner at that screen rectangle, with its list.
    bool CreateHost(HWND owner, const RECT& screen);

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCreate(HWND window, LPARAM createData) override;
    void OnShowWindow(WPARAM wParam, LPARAM lParam) override;
    void OnKeyUp(WPARAM wParam, LPARAM lParam) override;

    CDskSrchResListCtrl& Control() { return control; }

private:
    CDskSrchResListCtrl control;
};
