#pragma once
// The handle bar that floats right of a widget: a layered window with the thumbnail, code and close
// buttons, a strip at its top by which the user drags bar and widget together, and the widget menu.
// It reaches its widget only through the widget window's interfaces.
#include "tilehost/CBaseWnd.h"
#include "tilehost/CEmbedImageButton.h"

#include <wx/clrpicker.h>

namespace Gdiplus {
class Bitmap;
class Graphics;
}
class qzIColorFilter;
class qzIWidgetMove;

class CEmbedWebWidgetHandle : public CBaseWnd
{
public:
    // The bar's left edge stands this far right of the widget's, at the widget's top.
    static const int BarGap = 4;
    static const int MenuResource = 103;
    enum Button
    {
        ThumbnailButton = 0,
        CodeButton = 1,
        CloseButton = 2
    };
    enum Command
    {
        CmdShowFilterStatus = 40008,
        CmdCustomFilter = 40010,
        CmdRestoreFilter = 40011,
        CmdShowCode = 40012,
        CmdDefaultFilter = 40014
    };

    CEmbedWebWidgetHandle(qzIWidgetMove* move, qzIColorFilter* filter);
    ~CEmbedWebWidgetHandle() override;

    // Creates the hidden bar at (x, y) in its background's size, owned by the widget window.
    bool Create(int x, int y);
    // Shows or hides the bar and keeps it at (widget right + BarGap, widget top).
    void ShowHandle(bool show);
    const CEmbedImageButton& GetButton(int index) const { return m_buttons[index]; }
    bool IsDragging() const { return m_dragging; }

    LRESULT WndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(WPARAM wParam, LPARAM lParam) override;
    void OnLButtonUp(WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove(WPARAM wParam, LPARAM lParam) override;
    void OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnNcLButtonDown(WPARAM wParam, LPARAM lParam) override;
    void OnNcLButtonUp(WPARAM wParam, LPARAM lParam) override;
    void OnWindowPosChanged(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;
    void OnTimer(WPARAM wParam, LPARAM lParam) override;

    // The results of the colour-filter windows the menu opens.
    void OnStatusWindowClose(wxCloseEvent& event);
    void OnPickerResult(wxColourPickerEvent& event);

protected:
    virtual void OnButtonClicked(int index);
    // The widget menu at the cursor; its commands come back as WM_COMMAND.
    virtual void OpenMenu();

private:
    // A button's area restored from the pristine background and the button drawn over it; DrawButton
    // also pushes the bar.
    void PaintButton(int index);
    void DrawButton(int index);
    void Push();
    void EndDrag();
    void FollowBar(const WINDOWPOS& pos);
    // The colour-filter windows: parented to the widget's bridge window, placed on the bar, registered
    // with the widget, shown modeless while widget and bar are disabled.
    void OpenStatusWindow();
    void OpenPicker();
    void ShowColourWindow(wxWindow* window, wxWindow* bridge);
    void ColourWindowClosed();

    qzIWidgetMove* m_move;
    qzIColorFilter* m_filter;
    CEmbedImageButton m_buttons[3];
    Gdiplus::Bitmap* m_backBuffer = nullptr;
    Gdiplus::Graphics* m_surface = nullptr;
    bool m_dragging = false;
    HMENU m_menu = nullptr;
};
