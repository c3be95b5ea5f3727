#pragma once
// A per-pixel-alpha layered window painted from a background picture and a back buffer, pushed to the screen
// with UpdateLayeredWindow.
#include "deskhub/BaseWnd.h"
#include "deskhub/GdiplusFwd.h"

class CLayeredWnd : public CBaseWnd
{
public:
    CLayeredWnd();
    ~CLayeredWnd() override;

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Requires the background; the window is as wide as the picture and 5 pixels taller.
    bool Create(HWND parent, const wchar_t* title, DWORD exStyle, DWORD style, const RECT& position, int unused1,
                int unused2) override;
    void OnWindowPosChanged(WPARAM wParam, WINDOWPOS* position) override;
    void OnDestroy(WPARAM wParam, LPARAM lParam) override;

    virtual int GetCaptionHeight();
    virtual BYTE GetAlpha();
    virtual BOOL PushBackground(int x, int y, int width, int height);
    virtual BOOL PushBuffer();

    // No path: nothing changes.
    void SetBackground(const wchar_t* path);
    // Every pixel in [left, right) x [top, bottom) of the back buffer becomes fully transparent.
    void ClearRect(const RECT& rect);

    Gdiplus::Bitmap* GetBackground() const { return background; }
    Gdiplus::Bitmap* GetBackBuffer() const { return backBuffer; }
    Gdiplus::Graphics* GetBackGraphics() const { return backGraphics; }

protected:
    // A change of size while the window is shown and not minimised: what the window's own picture must follow.
    bool IsResizedWhileShown(const WINDOWPOS* position) const;
    // A new back buffer of that size with its graphics object; false when the graphics cannot be made.
    bool RebuildBackBuffer(int width, int height, Gdiplus::PixelFormat format);
    void ReleaseBuffers();
    void ReleaseBackBuffer();
    BOOL PushBitmap(Gdiplus::Bitmap* source, const POINT& position, const SIZE& size, BYTE alpha);

    Gdiplus::Bitmap* background = nullptr;
    Gdiplus::Bitmap* backBuffer = nullptr;
    Gdiplus::Graphics* backGraphics = nullptr;
};
