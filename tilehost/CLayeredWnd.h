#pragma once
// A CBaseWnd whose content is a per-pixel-alpha back buffer pushed with UpdateLayeredWindow. The buffer is
// rebuilt from the background picture only when the size changes or the window is shown.
#include "tilehost/CBaseWnd.h"

namespace Gdiplus {
class Bitmap;
class Graphics;
}

class CLayeredWnd : public CBaseWnd
{
public:
    explicit CLayeredWnd(const wchar_t* backgroundPath = nullptr);
    ~CLayeredWnd() override;

    LRESULT WndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnWindowPosChanged(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

    virtual int GetCaptionHeight() const { return m_captionHeight; }
    virtual BYTE GetAlpha() const { return 255; }
    // The push to the screen; the result of UpdateLayeredWindow, 0 when nothing could be pushed.
    virtual BOOL UpdateLayered();
    // Pushes size pixels of picture, from its top-left, to the visible layered window at its place.
    static BOOL PushBitmap(HWND wnd, Gdiplus::Bitmap* picture, SIZE size, BYTE alpha);

    // Drops the buffer and loads a new background (none when the file does not load); a null path changes
    // nothing.
    void SetBackground(const wchar_t* path);
    Gdiplus::Bitmap* GetBackBuffer() const { return m_backBuffer; }
    Gdiplus::Graphics* GetSurface() const { return m_surface; }
    Gdiplus::Bitmap* GetBackground() const { return m_background; }

protected:
    void FreePictures();
    // The picture a rebuilt buffer starts from; a window may lend one it owns itself.
    virtual Gdiplus::Bitmap* GetBackgroundPicture() const { return m_background; }
    bool RebuildBackBuffer(int width, int height);

private:

    Gdiplus::Bitmap* m_background = nullptr;
    Gdiplus::Bitmap* m_backBuffer = nullptr;
    Gdiplus::Graphics* m_surface = nullptr;
    int m_captionHeight = 0;
};
