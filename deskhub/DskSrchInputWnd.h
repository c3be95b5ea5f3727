#pragma once
// The query box of the desktop search: a standard edit control in a popup host. Every change of its text runs
// the search; showing or hiding the host empties it; Tab, Up or Down released in it moves on to the results.
// GUI thread only.
#include <functional>
#include <string>

#include "deskhub/BaseWnd.h"
#include "deskhub/DskSrchInputEditCtrl.h"

class CDskSrchInputWnd : public CBaseWnd
{
public:
    static constexpr int MaxQueryLength = 1023;

    CDskSrchInputWnd();
    ~CDskSrchInputWnd() override;

    // onQuery gets every new text, onFocusKey the release of a focus key in the box.
    bool CreateHost(HWND owner, const RECT& screen, std::function<void(const std::wstring&)> onQuery,
                    std::function<void()> onFocusKey);

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCreate(HWND window, LPARAM createData) override;
    void OnShowWindow(WPARAM wParam, LPARAM lParam) override;
    void OnKeyUp(WPARAM wParam, LPARAM lParam) override;

    HWND Edit() const { return edit; }
    std::wstring Text() const;

private:
    HWND edit = nullptr;
    CDskSrchInputEditCtrl editCtrl;
    std::function<void(const std::wstring&)> queryChanged;
    std::function<void()> focusKeyReleased;
};
