#pragma once
// A Win32 window object of the widget host: one virtual operation per handled message, a 100 ms timer
// from creation to destruction, and a wx bridge window for the wx dialogs it opens.
#include <windows.h>
#include <wx/event.h>

class wxWindow;

class CBaseWnd : public wxEvtHandler
{
public:
    static const UINT_PTR TimerId = 123456;
    static const UINT TimerPeriodMs = 100;

    CBaseWnd();
    ~CBaseWnd() override;
    CBaseWnd(const CBaseWnd&) = delete;
    CBaseWnd& operator=(const CBaseWnd&) = delete;

    // Destroys the window, then the object.
    virtual int Destroy();
    virtual int Create(HWND parent, const wchar_t* title, DWORD exStyle, DWORD style, const RECT& rect);
    virtual LRESULT WndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnCreate(HWND wnd, CREATESTRUCTW* create);
    virtual void OnPaint(HWND wnd);
    virtual void OnLButtonDown(WPARAM wParam, LPARAM lParam) {}
    virtual void OnRButtonUp(WPARAM wParam, LPARAM lParam) {}
    virtual void OnLButtonUp(WPARAM wParam, LPARAM lParam) {}
    virtual void OnMouseMove(WPARAM wParam, LPARAM lParam) {}
    virtual void OnMouseLeave(WPARAM wParam, LPARAM lParam) {}
    virtual void OnCommand(WPARAM wParam, LPARAM lParam) {}
    virtual void OnNcLButtonDown(WPARAM wParam, LPARAM lParam) {}
    virtual void OnNcLButtonUp(WPARAM wParam, LPARAM lParam) {}
    virtual void OnNcMouseMove(WPARAM wParam, LPARAM lParam) {}
    virtual void OnNcMouseLeave(WPARAM wParam, LPARAM lParam) {}
    virtual void OnNcActivate(WPARAM wParam, LPARAM lParam) {}
    virtual void OnLButtonDblClk(WPARAM wParam, LPARAM lParam) {}
    virtual void OnShowWindow(WPARAM wParam, LPARAM lParam) {}
    virtual void OnWindowPosChanged(WPARAM wParam, LPARAM lParam) {}
    virtual void OnWindowPosChanging(WPARAM wParam, LPARAM lParam) {}
    virtual void OnDestroy();
    virtual void OnTimer(WPARAM wParam, LPARAM lParam) {}

    // Registers the object's class once per program module.
    bool RegisterWindowClass();
    static LRESULT CALLBACK StaticWndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND GetHwnd() const { return m_hwnd; }
    RECT GetScreenRect() const;
    RECT GetClientArea() const;
    SIZE GetSize() const;
    bool IsVisible() const;
    BOOL Post(UINT message, WPARAM wParam, LPARAM lParam) const;
    POINT ClientToWindow(POINT client) const;
    POINT ScreenToWindow(POINT screen) const;
    wxWindow* GetBridgeWindow();
    const WNDCLASSEXW& GetWindowClass() const { return m_windowClass; }

    // Told of an exception that a message handler let escape (the window keeps working).
    typedef void (*FaultHandler)(const char* what);
    static void SetFaultHandler(FaultHandler handler);

protected:
    // Creates the window (not shown) with the object as create parameter; the common step of every
    // create routine of the family.
    HWND CreateHidden(HWND parent, const wchar_t* title, DWORD exStyle, DWORD style, const RECT& rect);
    void SetClassName(const wchar_t* name) { m_windowClass.lpszClassName = name; }

    HWND m_hwnd = nullptr;
    WNDCLASSEXW m_windowClass;
    UINT_PTR m_timer = 0;

private:
    LRESULT Dispatch(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
    static void ReportFault(const char* what);

    wxWindow* m_bridge = nullptr;
};
