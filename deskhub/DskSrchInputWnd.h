#pragma once
// The query box of the desktop search: a standard edit control in a popup host. Every change of its text runs
// the search; showing or hiding the host empties it. GUI thread only.
#include <functional>
#include <string>

#include "deskhub/BaseWnd.h"

class CDskSrchInputWnd : public CBaseWnd
{
public:
    static constexpr int MaxQueryLength = 1023;

    CDskSrchInputWnd();
    ~CDskSrchInputWnd() override;

    bool CreateHost(HWND owner, const RECT& screen, std::function<void(const std::wstring&)> onQuery);

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCreate(HWND window, LPARAM createData) override;
    void OnShowWindow(WPARAM wParam, LPARAM lParam) override;

    HWND Edit() const { return edit; }
    std::wstring Text() const;

private:
    HWND edit = nullptr;
    std::function<void(const std::wstring&)> queryChanged;
};
