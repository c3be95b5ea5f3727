#pragma once
// A button that is not a window but a picture drawn into its owner's layered window, in three states.
#include "deskhub/GdiplusFwd.h"

class CImitateBtn
{
public:
    enum { StateNormal = 0, StateHover = 1, StateDown = 2 };

    CImitateBtn() = default;
    virtual ~CImitateBtn();
    CImitateBtn(const CImitateBtn&) = delete;
    CImitateBtn& operator=(const CImitateBtn&) = delete;

    virtual bool LoadStateImage(int state, const wchar_t* path);
    virtual void SetPosition(int x, int y);
    virtual void Draw(Gdiplus::Graphics& graphics);
    virtual int GetWidth();
    virtual int GetHeight();
    virtual RECT GetRect();
    virtual int GetState();

    bool Contains(POINT point) { RECT r = GetRect(); return PtInRect(&r, point) != FALSE; }

    // Written by the owning window.
    int state = StateNormal;
    HWND owner = nullptr;

protected:
    static bool validState(int value) { return value >= 0 && value < 3; }

    Gdiplus::Bitmap* images[3] = {nullptr, nullptr, nullptr};
    RECT rect = {0, 0, 0, 0};
};
