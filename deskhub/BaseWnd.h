#pragma once
// A plain Win32 window object: one virtual operation per handled message; the window finds its object through
// its user data.
#include <windows.h>

class CBaseWnd
{
public:
    static constexpr UINT_PTR BaseTimerId = 123456;

    CBaseWnd();
    virtual ~CBaseWnd();
    CBaseWnd(const CBaseWnd&) = delete;
    CBaseWnd& operator=(const CBaseWnd&) = delete;

    virtual bool Destroy();
    virtual bool Create(HWND parent, const wchar_t* title, DWORD exStyle, DWORD style, const RECT& rect, int unused1,
                        int unused2);
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnCreate(HWND window, LPARAM createData);
    virtual void OnPaint(HWND window);
    virtual void OnLButtonDown(WPARAM, LPARAM) {}
    virtual void OnRButtonUp(WPARAM, LPARAM) {}
    virtual void OnLButtonUp(WPARAM, LPARAM) {}
    virtual void OnMouseMove(WPARAM, LPARAM) {}
    virtual void OnMouseLeave(WPARAM, LPARAM) {}
    virtual void OnCommand(WPARAM, LPARAM) {}
    virtual void OnNcLButtonDown(WPARAM, LPARAM) {}
    virtual void OnNcLButtonUp(WPARAM, LPARAM) {}
    virtual void OnNcMouseMove(WPARAM, LPARAM) {}
    virtual void OnNcMouseLeave(WPARAM, LPARAM) {}
    virtual void OnLButtonDblClk(WPARAM, LPARAM) {}
    virtual void OnShowWindow(WPARAM, LPARAM) {}
    virtual void OnWindowPosChanged(WPARAM, WINDOWPOS*) {}
    virtual void OnWindowPosChanging(WPARAM, LPARAM) {}
    virtual void OnKeyUp(WPARAM, LPARAM) {}
    virtual void OnDestroy(WPARAM wParam, LPARAM lParam);
    virtual void OnTimer(WPARAM, LPARAM) {}

    HWND GetHwnd() const { return hwnd; }
    const WNDCLASSEXW& GetWindowClass() const { return windowClass; }

protected:
    // True when the class is registered for this module (registering it when needed).
    bool RegisterWindowClass();
    // Creates the window of this object's class, shows and updates it; a failure is logged under logSource.
    bool CreateShown(HWND parent, const wchar_t* title, DWORD exStyle, DWORD style, int x, int y, int width,
                     int height, const wchar_t* logSource);
    // A visible popup host for child controls, owned by owner, at a screen rectangle.
    bool CreatePopupHost(HWND owner, const RECT& screen, const wchar_t* logSource);
    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    WNDCLASSEXW windowClass;
    HWND hwnd = nullptr;
    UINT_PTR timerId = 0;
};
