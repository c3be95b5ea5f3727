#pragma once
// A resize grip beyond one corner of a web-page widget: dragging it crops or grows the widget through
// the widget's resize interface.
#include "tilehost/CBaseWnd.h"
#include "tilehost/CEmbedImageButton.h"

namespace Gdiplus {
class Bitmap;
class Graphics;
}
class qzIWidgetResize;

class CEmbedWebWidgetSizeBtn : public CBaseWnd
{
public:
    enum Mode
    {
        TopLeft = 0,
        BottomRight = 1
    };

    CEmbedWebWidgetSizeBtn(qzIWidgetResize* resize, int mode);
    ~CEmbedWebWidgetSizeBtn() override;

    // Creates the hidden grip, owned by the widget window; the widget places it.
    bool Create(HWND owner, int x, int y);
    void ShowAt(bool show, int x, int y);
    int GetMode() const { return m_mode; }
    const CEmbedImageButton& GetButton() const { return m_button; }

    LRESULT WndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(WPARAM wParam, LPARAM lParam) override;
    void OnLButtonUp(WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;
    void OnTimer(WPARAM wParam, LPARAM lParam) override;

private:
    void Redraw();
    void FreePictures();

    qzIWidgetResize* m_resize;
    int m_mode;
    CEmbedImageButton m_button;
    Gdiplus::Bitmap* m_backBuffer = nullptr;
    Gdiplus::Graphics* m_surface = nullptr;
    bool m_dragging = false;
    POINT m_last = {0, 0};
};
