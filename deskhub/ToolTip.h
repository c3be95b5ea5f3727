/*
 * Wraps one tooltip window whose tool operations are static and take the tooltip's HWND, so code
 * that holds just the handle can use them without the object. Copying is deleted, so an object's
 * window handle and saved window procedure are never duplicated in a second object.
 */
#pragma once
// The common-controls tooltip window of a desktop program window, with its tools.
#include <windows.h>

class CToolTip
{
public:
    CToolTip() = default;
    virtual ~CToolTip();
    CToolTip(const CToolTip&) = delete;
    CToolTip& operator=(const CToolTip&) = delete;

    virtual bool Create(HWND parent, DWORD style, DWORD exStyle);
    HWND GetHwnd() const { return hwnd; }

    static bool addTool(const RECT& rect, HWND tooltip, HWND owner, UINT_PTR toolId, const wchar_t* text);
    // False when the tool does not exist.
    static bool updateTool(const RECT& rect, HWND tooltip, HWND owner, UINT_PTR toolId, const wchar_t* text);
    static void removeTool(HWND tooltip, HWND owner, UINT_PTR toolId);
    static void resetAutoPopDelay(HWND tooltip);
    static void removeAllTools(HWND tooltip);

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd = nullptr;
    WNDPROC previousProc = nullptr;
};
