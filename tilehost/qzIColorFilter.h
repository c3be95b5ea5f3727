#pragma once
// The colour key of a widget window, as the handle bar's menu and the colour dialogs use it.
// Status: 0 no filter, 1 the default colour, 2 a colour the user picked.
#include <windows.h>
#include <wx/bitmap.h>

class wxWindow;

class qzIColorFilter
{
public:
    static const COLORREF DefaultColor = 0x474B49;  // red 73, green 75, blue 71

    virtual ~qzIColorFilter() = default;
    virtual int getStatus() = 0;
    virtual COLORREF getColor() = 0;
    virtual void setCustom(COLORREF color) = 0;
    virtual void applyDefault() = 0;
    virtual void restore() = 0;
    virtual HWND getWindow() = 0;
    // Dialogs attached here are destroyed with the widget window.
    virtual void addDialog(wxWindow* dialog) = 0;
    virtual void removeDialog() = 0;
    virtual wxBitmap snapshot() = 0;
    // The wx window standing for the widget window, the colour dialogs' parent.
    virtual wxWindow* getBridgeWindow() = 0;
};
