#pragma once
// The desktop search: a layered frame with a background picture and a close button, carrying the query box and
// the result list, which move with it. Created on first use, then shown and hidden. GUI thread only.
#include <string>

#include "deskhub/DskSrchInputWnd.h"
#include "deskhub/ImitateBtn.h"
#include "deskhub/LayeredWnd.h"
#include "deskhub/SearchListWnd.h"

class CDesktopSearchWnd : public CLayeredWnd
{
public:
    // Where the hosts lie in the frame.
    static constexpr RECT ListArea = {11, 95, 387, 467};
    static constexpr RECT EditArea = {12, 64, 386, 86};
    static constexpr POINT FirstPlace = {400, 300};

    CDesktopSearchWnd();
    ~CDesktopSearchWnd() override;

    // The background and the close button's pictures from the folder (ending in a backslash).
    bool LoadSkin(const std::wstring& imageFolder);
    // The frame at its first place with both hosts, brought to the front with the focus in the query box.
    bool CreateSearch();
    // Shown again (or hidden when visible and toggle is true).
    void ShowAgain();
    void Toggle();

    void OnCreate(HWND window, LPARAM createData) override;
    void OnLButtonDown(WPARAM wParam, LPARAM lParam) override;
    void OnLButtonUp(WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove(WPARAM wParam, LPARAM lParam) override;
    void OnShowWindow(WPARAM wParam, LPARAM lParam) override;
    void OnWindowPosChanged(WPARAM wParam, WINDOWPOS* position) override;
    void OnKeyUp(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(WPARAM, LPARAM) override {}
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The cursor over a client point: the move cursor where the frame can be dragged, else null.
    HCURSOR CursorAt(POINT client);

    CDskSrchInputWnd& Input() { return input; }
    CSearchListWnd& List() { return list; }
    CImitateBtn& CloseButton() { return closeButton; }

private:
    bool inMoveArea(POINT client);
    void moveTo(POINT topLeft);
    void paint();
    void redrawCloseButton();
    void bringForward();

    CImitateBtn closeButton;
    CDskSrchInputWnd input;
    CSearchListWnd list;
    POINT grab = {-1, -1};
    HCURSOR moveCursor = nullptr;
};
