/*
 * Runs a bar window beside a widget and turns mouse and menu input into calls on the widget's move
 * and filter interfaces. The constructor loads the menu and places the buttons, Create builds the
 * back buffer and the window, and ShowHandle aligns the bar with the widget. Button changes are
 * painted into the back buffer, which is then pushed as a whole. Position runs both ways:
 * ShowHandle moves the bar to the widget and FollowBar the widget to the bar. Each moves nothing
 * when the places already agree, which keeps the two from driving each other endlessly.
 */
#include "tilehost/CEmbedWebWidgetHandle.h"

#include "tilehost/CLayeredWnd.h"
#include "tilehost/HostLog.h"
#include "tilehost/HostPictures.h"
#include "tilehost/HostSkin.h"
#include "tilehost/HostText.h"
#include "tilehost/qzColorPicker.h"
#include "tilehost/qzShowColorFilterStatus.h"
#include "tilehost/qzIColorFilter.h"
#include "tilehost/qzIWidgetMove.h"

#include "share/DeskMessages.h"
#include "share/ShareUiHelpers.h"

#include <gdiplus.h>
#include <windowsx.h>

namespace {
const wchar_t kSource[] = L".\\EmbedWebWidgetHandle";
const POINT kButtonPlaces[3] = {{3, 41}, {3, 61}, {4, 81}};

// An index past the end of the skin's list gives an empty path instead of a read out of bounds.
std::wstring skinPath(size_t index)
{
    const std::vector<std::wstring>& paths = hostSkin().handleBarImages;
    return index < paths.size() ? paths[index] : std::wstring();
}

// The bar's background as loaded, from which a button's area is restored; kept until the process ends.
Gdiplus::Bitmap* pristineBackground()
{
    // Loaded on the first call only: a later change of the skin's path has no effect here, and a
    // failed load is not tried again.
    static Gdiplus::Bitmap* pristine = loadPicture(skinPath(0).c_str());
    return pristine;
}
}  // namespace

CEmbedWebWidgetHandle::CEmbedWebWidgetHandle(qzIWidgetMove* move, qzIColorFilter* filter)
    : m_move(move), m_filter(filter)
{
    SetClassName(L"_Embed_Web_Widget_Handle_");
    m_windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    m_windowClass.hbrBackground = nullptr;
    m_menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(MenuResource));
    for (int i = 0; i < 3; ++i) {
        // Path 0 is the background; then come normal, hover and down for each button, so button 2
        // takes paths 7, 8 and 9.
        m_buttons[i] = CEmbedImageButton(skinPath(1 + 3 * i), skinPath(2 + 3 * i), skinPath(3 + 3 * i));
        m_buttons[i].placeAt(kButtonPlaces[i].x, kButtonPlaces[i].y);
    }
}

CEmbedWebWidgetHandle::~CEmbedWebWidgetHandle()
{
    OnDestroy();
}

bool CEmbedWebWidgetHandle::Create(int x, int y)
{
    // The loaded background itself serves as the back buffer and gets painted over, so it must be
    // a different bitmap from the one pristineBackground keeps. If a later step fails, the members
    // keep what was made and OnDestroy frees it.
    m_backBuffer = loadPicture(skinPath(0).c_str());
    if (!m_backBuffer)
        return false;
    m_surface = Gdiplus::Graphics::FromImage(m_backBuffer);
    if (!m_surface || m_surface->GetLastStatus() != Gdiplus::Ok)
        return false;
    if (!RegisterWindowClass())
        return false;
    const RECT rect{x, y, x + static_cast<LONG>(m_backBuffer->GetWidth()), y + static_cast<LONG>(m_backBuffer->GetHeight())};
    if (!CreateHidden(m_move->getWindow(), L"", WS_EX_NOACTIVATE | WS_EX_LAYERED, 0, rect))
        return false;
    CreateToolTipForRect(nullptr, m_hwnd, m_buttons[ThumbnailButton].getRect(), L"\u622A\u53D6widget\u7F29\u7565\u56FE", true);
    CreateToolTipForRect(nullptr, m_hwnd, m_buttons[CodeButton].getRect(), L"\u83B7\u53D6widget\u4EE3\u7801", true);
    return true;
}

void CEmbedWebWidgetHandle::ShowHandle(bool show)
{
    if (!m_hwnd)
        return;
    if ((IsWindowVisible(m_hwnd) != FALSE) != show)
        ShowWindow(m_hwnd, show ? SW_SHOW : SW_HIDE);
    RECT widget;
    m_move->getWindowRect(widget);
    const RECT bar = GetScreenRect();
    // A widget whose right edge is at 500 puts the bar at 504. The place is corrected even when
    // the bar is being hidden.
    const LONG x = widget.right + BarGap;
    if (bar.left != x || bar.top != widget.top)
        SetWindowPos(m_hwnd, nullptr, x, widget.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
}

LRESULT CEmbedWebWidgetHandle::WndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The follow message realigns a visible bar; a hidden one stays hidden and is not moved.
    if (message == WM_DESK_HANDLE_FOLLOW) {
        if (IsVisible())
            ShowHandle(true);
        return 0;
    }
    return CBaseWnd::WndProc(wnd, message, wParam, lParam);
}

void CEmbedWebWidgetHandle::Push()
{
    if (m_backBuffer && m_surface)
        CLayeredWnd::PushBitmap(m_hwnd, m_backBuffer,
                                SIZE{static_cast<LONG>(m_backBuffer->GetWidth()), static_cast<LONG>(m_backBuffer->GetHeight())},
                                255);
}

void CEmbedWebWidgetHandle::DrawButton(int index)
{
    PaintButton(index);
    Push();
}

void CEmbedWebWidgetHandle::PaintButton(int index)
{
    if (!m_surface)
        return;
    const RECT& r = m_buttons[index].getRect();
    if (Gdiplus::Bitmap* pristine = pristineBackground()) {
        // Source copy replaces the pixels together with their alpha. With source over, the
        // previous button picture would show through wherever the background is transparent.
        m_surface->SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        m_surface->DrawImage(pristine, Gdiplus::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top), r.left, r.top,
                             r.right - r.left, r.bottom - r.top, Gdiplus::UnitPixel);
        m_surface->SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    }
    // Drawn with source over again, so that transparent parts of the button picture let the
    // restored background through.
    m_buttons[index].draw(*m_surface);
}

void CEmbedWebWidgetHandle::OnMouseMove(WPARAM, LPARAM lParam)
{
    // Mouse messages carry client coordinates, while the button rectangles are in the window
    // coordinates of the back buffer.
    const POINT point = ClientToWindow(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    // Every button gets the move, so that the one being left returns to Normal while another turns
    // to Hover.
    for (int i = 0; i < 3; ++i)
        if (m_buttons[i].onMouseMove(point))
            DrawButton(i);
}

void CEmbedWebWidgetHandle::OnLButtonDown(WPARAM, LPARAM lParam)
{
    const POINT point = ClientToWindow(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    for (int i = 0; i < 3; ++i)
        if (m_buttons[i].onPress(point))
            DrawButton(i);
}

void CEmbedWebWidgetHandle::OnLButtonUp(WPARAM, LPARAM lParam)
{
    // A drag begun on the strip can end with a release over the client area, so it is ended here
    // whether or not a button was hit.
    EndDrag();
    const POINT point = ClientToWindow(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    for (int i = 0; i < 3; ++i) {
        if (m_buttons[i].onRelease(point)) {
            // Drawn before the click is handled: TrackPopupMenu returns only when the menu has
            // closed, and the button would look pressed all that time.
            DrawButton(i);
            OnButtonClicked(i);
            return;
        }
    }
}

void CEmbedWebWidgetHandle::OnButtonClicked(int index)
{
    switch (index) {
    case ThumbnailButton:
        hostLog(kSource, __LINE__, L"On capture thumbnail button clicked");
        m_move->captureThumbnail();
        break;
    case CodeButton:
        hostLog(kSource, __LINE__, L"On show web code button clicked");
        OpenMenu();
        break;
    case CloseButton:
        hostLog(kSource, __LINE__, L"on close button clicked.");
        // The close ends the widget and this bar with it: it runs once this handler has returned.
        PostMessageW(m_move->getWindow(), WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void CEmbedWebWidgetHandle::OpenMenu()
{
    // LoadMenuW returns the outer menu, but TrackPopupMenu needs a popup, so the first submenu is
    // taken.
    HMENU popup = m_menu ? GetSubMenu(m_menu, 0) : nullptr;
    if (!popup)
        return;
    POINT cursor;
    GetCursorPos(&cursor);
    // The bar never takes the focus by itself; a menu whose owner is not in front does not close on a click
    // elsewhere, and the posted message lets a second opening work at once.
    SetForegroundWindow(m_hwnd);
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, m_hwnd, nullptr);
    PostMessageW(m_hwnd, WM_NULL, 0, 0);
}

void CEmbedWebWidgetHandle::OnCommand(WPARAM wParam, LPARAM)
{
    // A menu choice has 0 in the high word; an accelerator has 1, and it is ignored like any
    // nonzero notification code.
    if (HIWORD(wParam) != 0)
        return;
    switch (LOWORD(wParam)) {
    case CmdShowCode: {
        hostLog(kSource, __LINE__, L"On show code button click");
        const std::wstring url = utf8ToWide(m_move->getURL());
        const std::wstring code = utf8ToWide(m_move->getCode());
        showQZUrlDialogCode(url.c_str(), static_cast<int>(url.size()), code.c_str(), static_cast<int>(code.size()),
                            m_move->getWindow());
        break;
    }
    case CmdShowFilterStatus:
        if (!m_filter)
            break;
        hostLog(kSource, __LINE__, L"On show filter color button click");
        OpenStatusWindow();
        break;
    case CmdCustomFilter:
        if (!m_filter)
            break;
        hostLog(kSource, __LINE__, L"On custom color filter click");
        OpenPicker();
        break;
    case CmdDefaultFilter:
        hostLog(kSource, __LINE__, L"On apply default background filter color click");
        if (m_filter)
            m_filter->applyDefault();
        break;
    case CmdRestoreFilter:
        hostLog(kSource, __LINE__, L"on restore button click");
        if (m_filter)
            m_filter->restore();
        break;
    default:
        break;
    }
}

// Needs a non-null m_filter, which OnCommand checks before calling this or OpenPicker.
void CEmbedWebWidgetHandle::OpenStatusWindow()
{
    wxWindow* bridge = m_filter->getBridgeWindow();
    auto* status = new qzShowColorFilterStatus(bridge);
    status->Connect(wxID_ANY, wxEVT_CLOSE_WINDOW, wxCloseEventHandler(CEmbedWebWidgetHandle::OnStatusWindowClose),
                    nullptr, this);
    status->setFilterColor(m_filter->getColor());
    const int state = m_filter->getStatus();
    status->setStatusText(qzShowColorFilterStatus::statusText(state));
    // In state 0 the colour set above is hidden; OpenPicker likewise gives its picker no starting
    // colour in that state.
    if (state == 0)
        status->hideFilterColor();
    ShowColourWindow(status, bridge);
}

void CEmbedWebWidgetHandle::OpenPicker()
{
    wxWindow* bridge = m_filter->getBridgeWindow();
    auto* picker = new qzColorPicker(bridge);
    picker->Connect(wxID_ANY, wxEVT_COLOURPICKER_CHANGED,
                    wxColourPickerEventHandler(CEmbedWebWidgetHandle::OnPickerResult), nullptr, this);
    if (m_filter->getStatus() != 0) {
        const COLORREF color = m_filter->getColor();
        picker->setRGB(GetRValue(color), GetGValue(color), GetBValue(color));
        picker->applyRGB(nullptr);
    }
    picker->setColorFilter(m_filter);
    ShowColourWindow(picker, bridge);
}

// ColourWindowClosed undoes the disabling and the registration done here, and both windows reach
// it through their events. A colour window that went away without its event would leave widget and
// bar disabled.
void CEmbedWebWidgetHandle::ShowColourWindow(wxWindow* window, wxWindow* bridge)
{
    const RECT bar = GetScreenRect();
    window->Move(bar.left, bar.top);
    // Modeless, yet neither the widget nor the bar takes input until the window has closed.
    bridge->Enable(false);
    EnableWindow(m_hwnd, FALSE);
    m_filter->addDialog(window);
    window->Show();
}

void CEmbedWebWidgetHandle::ColourWindowClosed()
{
    m_filter->removeDialog();
    EnableWindow(m_hwnd, TRUE);
    m_filter->getBridgeWindow()->Enable(true);
}

void CEmbedWebWidgetHandle::OnStatusWindowClose(wxCloseEvent& event)
{
    // Skip lets wxWidgets go on to the window's own close handling after this handler.
    event.Skip();
    ColourWindowClosed();
}

void CEmbedWebWidgetHandle::OnPickerResult(wxColourPickerEvent& event)
{
    ColourWindowClosed();
    // With 0 in the event no colour is applied, but widget and bar have already been enabled
    // again.
    if (event.GetInt() == 0)
        return;
    const wxColour colour = event.GetColour();
    m_filter->setCustom(RGB(colour.Red(), colour.Green(), colour.Blue()));
}

void CEmbedWebWidgetHandle::OnNcLButtonDown(WPARAM, LPARAM)
{
    // A second press during a drag is ignored, so that each beginMove is matched by one endMove.
    if (m_dragging)
        return;
    m_move->beginMove();
    m_dragging = true;
}

void CEmbedWebWidgetHandle::OnNcLButtonUp(WPARAM, LPARAM)
{
    EndDrag();
}

// Called from both button-up handlers, the timer and FollowBar, whichever notices the release
// first. The flag is cleared before endMove, so a further call, even one made from within endMove,
// does nothing.
void CEmbedWebWidgetHandle::EndDrag()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    m_move->endMove();
}

void CEmbedWebWidgetHandle::OnTimer(WPARAM wParam, LPARAM)
{
    // Ends a drag whose button-up message did not reach the bar.
    if (wParam == TimerId && m_dragging && !isMouseLeftButtonDown())
        EndDrag();
}

void CEmbedWebWidgetHandle::FollowBar(const WINDOWPOS& pos)
{
    if (m_dragging && !isMouseLeftButtonDown() && !isMouseLeftButtonDown())
        EndDrag();
    RECT widget;
    m_move->getWindowRect(widget);
    // The reverse of ShowHandle's sum: a bar at 504 and a widget 300 wide give 504 - 300 - 4 =
    // 200.
    const int left = pos.x - (widget.right - widget.left) - BarGap;
    if (left != widget.left || pos.y != widget.top)
        SetWindowPos(m_move->getWindow(), nullptr, left, pos.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
}

void CEmbedWebWidgetHandle::OnWindowPosChanged(WPARAM, LPARAM lParam)
{
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    if (!pos || !m_hwnd || IsIconic(m_hwnd) || !IsWindowVisible(m_hwnd))
        return;
    // Only a real move takes the widget along. Showing must not, because ShowHandle shows the bar
    // before it aligns it, and the bar may still be at an old place.
    if (!(pos->flags & (SWP_SHOWWINDOW | SWP_NOMOVE)))
        FollowBar(*pos);
    // A layered window keeps its content when it moves, so a pure move needs no repaint. Otherwise
    // all the buttons are painted first and pushed once.
    if ((pos->flags & SWP_NOSIZE) && !(pos->flags & SWP_SHOWWINDOW))
        return;
    for (int i = 0; i < 3; ++i)
        PaintButton(i);
    Push();
}

// The destructor calls this too, so the menu and both pictures are set to null once freed and a
// second call frees nothing twice.
void CEmbedWebWidgetHandle::OnDestroy()
{
    CBaseWnd::OnDestroy();
    if (m_menu)
        DestroyMenu(m_menu);
    m_menu = nullptr;
    // The graphics object draws on the back buffer's bitmap, so it must go before the bitmap.
    delete m_surface;
    m_surface = nullptr;
    delete m_backBuffer;
    m_backBuffer = nullptr;
}
