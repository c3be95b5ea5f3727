/*
 * Hosts a web page in a layered window: loading pictures first, then the page with a handle bar
 * and corner grips. create builds the frames, the timer cycles them, and showPage frees them,
 * reached through setLoadState or after a time limit. From then on m_interactive, m_moving and
 * m_clickPending decide whether a mouse message drags the widget or reaches the page: a click
 * followed by an activation makes the widget interactive, and only then can the bar appear. The
 * same timer counts down to hiding the bar, which ends the interactive state.
 */
#include "tilehost/qzWidgetBrowser.h"

#include "tilehost/BrowserEventArgs.h"
#include "tilehost/CEmbedWebWidgetHandle.h"
#include "tilehost/CEmbedWebWidgetSizeBtn.h"
#include "tilehost/ComGuard.h"
#include "tilehost/HostLog.h"
#include "tilehost/HostPictures.h"
#include "tilehost/HostSkin.h"

#include "share/DeskMessages.h"
#include "share/GlobalPath.h"
#include "share/ShareUiHelpers.h"

#include <gdiplus.h>
#include <wx/bitmap.h>

#include <algorithm>
#include <cstdio>

namespace {
const wchar_t kSource[] = L".\\qzWidgetBrowser";
const int kCentred = 48;  // neither left nor right, top nor bottom
const UINT kMouseHorizontalWheel = 0x020E;  // WM_MOUSEHWHEEL, absent from the toolchain's headers for this target

// The three overlay pictures, loaded once for the process.
Gdiplus::Bitmap* loadingImage(int index)
{
    static Gdiplus::Bitmap* images[3] = {nullptr, nullptr, nullptr};
    static bool loaded = false;
    if (!loaded) {
        // Set before the loading, so a picture that cannot be read is logged once, stays null and
        // is not tried again.
        loaded = true;
        const wchar_t* names[3] = {L"loading1.png", L"loading2.png", L"loading3.png"};
        const std::wstring folder = GlobalPath::getProgramFolder();
        for (int i = 0; i < 3; ++i) {
            const std::wstring path = skinImagePath(folder, names[i]);
            Gdiplus::Bitmap* image = loadPicture(path.c_str());
            if (!image)
                hostLog(kSource, __LINE__, L"The picture could not be read: " + path);
            images[i] = image;
        }
    }
    return index >= 0 && index < 3 ? images[index] : nullptr;
}

HCURSOR moveCursor()
{
    return LoadCursorW(nullptr, IDC_SIZEALL);
}

bool isPageMouseMessage(UINT message)
{
    // These are kept from the page while the bar is hidden. Moves and the release of the left
    // button have their own cases in pageMessage; the vertical wheel is not listed and so reaches
    // the page in either state.
    switch (message) {
    case WM_SETCURSOR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case kMouseHorizontalWheel:
    case WM_NCMOUSEHOVER:
    case WM_MOUSEHOVER:
    case WM_NCMOUSELEAVE:
    case WM_MOUSELEAVE:
        return true;
    default:
        return false;
    }
}
}  // namespace

const wchar_t qzWidgetBrowser::ClassName[] = L"\u6F84\u5C7F Widget Browser";
const GUID qzWidgetBrowser::CgidDocHostCommandHandler = {
    0xF38BC242, 0xB950, 0x11D1, {0x89, 0x18, 0x00, 0xC0, 0x4F, 0xC2, 0xC8, 0x36}};

// The first frame is timed from construction, and the time until then counts towards the loading
// limit.
qzWidgetBrowser::qzWidgetBrowser() : m_lastFrameTick(GetTickCount())
{
    SetClassName(ClassName);
}

qzWidgetBrowser::~qzWidgetBrowser()
{
    freeLoadingFrames();
}

bool qzWidgetBrowser::create(HWND parent, DWORD exStyle, DWORD style, const wchar_t* title, int x, int y,
                             int width, int height, bool withGrips)
{
    // The window comes first, since the grips are created on its handle and the frames take its
    // size. A failure further down returns at once and leaves the parts made so far to Destroy,
    // which skips null pointers.
    if (!createWindow(parent, exStyle, style, title, x, y, width, height))
        return false;
    m_handle = new CEmbedWebWidgetHandle(this, this);
    if (!m_handle->Create(0, 0))
        return false;
    if (withGrips) {
        m_topLeftGrip = new CEmbedWebWidgetSizeBtn(this, CEmbedWebWidgetSizeBtn::TopLeft);
        if (!m_topLeftGrip->Create(m_hwnd, 0, 0))
            return false;
        m_bottomRightGrip = new CEmbedWebWidgetSizeBtn(this, CEmbedWebWidgetSizeBtn::BottomRight);
        if (!m_bottomRightGrip->Create(m_hwnd, 0, 0))
            return false;
    }
    loadLoadingFrames();
    m_pageShown = false;
    return true;
}

int qzWidgetBrowser::Destroy()
{
    if (isDestroyed())
        return 0;
    // The bar and grips go before the window they belong to. Each pointer is cleared, so a message
    // that arrives during the rest of the teardown finds null and passes over the part.
    for (CBaseWnd** part : {reinterpret_cast<CBaseWnd**>(&m_handle), reinterpret_cast<CBaseWnd**>(&m_topLeftGrip),
                            reinterpret_cast<CBaseWnd**>(&m_bottomRightGrip)}) {
        if (*part)
            (*part)->Destroy();
        *part = nullptr;
    }
    freeLoadingFrames();
    return WebBrowser::Destroy();
}

// Loading overlay ------------------------------------------------------------------------------------

void qzWidgetBrowser::loadLoadingFrames()
{
    for (int i = 0; i < 3; ++i) {
        m_frames[i] = makeLoadingFrame(m_frames[i]);
        drawLoadingImage(m_frames[i], loadingImage(i));
    }
}

void qzWidgetBrowser::freeLoadingFrames()
{
    // The pointers are cleared as well, so a second call, as from the destructor after Destroy,
    // deletes nothing.
    for (Gdiplus::Bitmap*& frame : m_frames) {
        delete frame;
        frame = nullptr;
    }
}

Gdiplus::Bitmap* qzWidgetBrowser::makeLoadingFrame(Gdiplus::Bitmap* frame)
{
    // An existing frame is only cleared and keeps its size, so a resize has to free the frames
    // first. At least one pixel each way is asked for, because a bitmap cannot have a zero side.
    if (!frame) {
        const SIZE size = GetSize();
        frame = new Gdiplus::Bitmap(std::max<LONG>(size.cx, 1), std::max<LONG>(size.cy, 1), PixelFormat32bppPARGB);
    }
    Gdiplus::Graphics surface(frame);
    // Alpha 178 of 255 makes the dark grey backdrop about 70 percent opaque.
    surface.Clear(Gdiplus::Color(178, 51, 51, 51));
    return frame;
}

void qzWidgetBrowser::drawLoadingImage(Gdiplus::Bitmap* frame, Gdiplus::Bitmap* image)
{
    // Without a picture the frame stays a plain backdrop, and the overlay still works.
    if (frame && image)
        drawImageAligned(frame, image, kCentred, false);
}

Gdiplus::Bitmap* qzWidgetBrowser::GetBackgroundPicture() const
{
    return isLoaded() ? nullptr : m_frames[m_shownFrame];
}

void qzWidgetBrowser::animateLoading()
{
    const DWORD now = tickNow();
    // Past the limit the animation stops for good, whatever the load state is, and OnTimer shows
    // the page instead.
    if (m_loadState == PageShown || m_animationMs > LoadingLimitMs || now - m_lastFrameTick < FrameIntervalMs)
        return;
    // Added before the drawing is tried, so the limit is reached even when there is no back buffer
    // or frame to draw.
    m_animationMs += now - m_lastFrameTick;
    m_lastFrameTick = now;
    if (!GetBackBuffer()) {
        const SIZE size = GetSize();
        RebuildBackBuffer(size.cx, size.cy);
    }
    m_shownFrame = m_frameCounter;
    // The frames run 0, 1, 2 and back to 0. m_shownFrame keeps the one on view for
    // GetBackgroundPicture, while the counter already names the next.
    m_frameCounter = (m_frameCounter + 1) % 3;
    Gdiplus::Bitmap* frame = m_frames[m_shownFrame];
    if (!GetBackBuffer() || !frame)
        return;
    drawImageAligned(GetBackBuffer(), frame, kCentred, true);
    UpdateLayered();
}

void qzWidgetBrowser::setLoadState(int state)
{
    // Stored before applyColorKey reads it. Only PageShown has an effect at once; other states are
    // just kept.
    m_loadState = state;
    applyColorKey();
}

void qzWidgetBrowser::applyColorKey()
{
    if (m_loadState == PageShown)
        showPage();
}

void qzWidgetBrowser::showPage()
{
    if (m_pageShown)
        return;
    // Set before the work below, so a call that comes in during it returns at once.
    m_pageShown = true;
    freeLoadingFrames();
    applyColorKeyNow();
    HWND control = nullptr;
    if (IWebBrowser2* browser = getControl()) {
        SHANDLE_PTR handle = 0;
        if (SUCCEEDED(browser->get_HWND(&handle)))
            control = reinterpret_cast<HWND>(handle);
    }
    // Without the control's window only this one is redrawn: a null window would make every window of
    // every program repaint, waiting on each, a hung one included.
    InvalidateRect(control ? control : m_hwnd, nullptr, TRUE);
}

// Events ---------------------------------------------------------------------------------------------

STDMETHODIMP qzWidgetBrowser::Exec(const GUID* group, DWORD id, DWORD option, VARIANT* in, VARIANT* out)
{
    return guardCom(L"qzWidgetBrowser::Exec", [&]() -> HRESULT {
        // The unknown-group answer, given for a null group too, tells the browser that this host
        // does not handle the command.
        if (!group || !IsEqualGUID(*group, CgidDocHostCommandHandler))
            return OLECMDERR_E_UNKNOWNGROUP;
        if (id != OLECMDID_SHOWSCRIPTERROR)
            return WebBrowser::Exec(group, id, option, in, out);
        // Scripts go on running and no error box is shown.
        if (out) {
            // Frees what the variant holds, such as a string, before its type is overwritten.
            VariantClear(out);
            out->vt = VT_BOOL;
            out->boolVal = VARIANT_TRUE;
        }
        return S_OK;
    });
}

HRESULT qzWidgetBrowser::onDocumentComplete(LCID l, WORD f, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a)
{
    // The web widget sets PageShown before it calls this, so the very completion that shows the
    // page passes the test.
    if (m_loadState == PageShown)
        storeScroll(true, nullptr);
    return WebBrowser::onDocumentComplete(l, f, p, r, e, a);
}

HRESULT qzWidgetBrowser::onNavigateError(LCID l, WORD f, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a)
{
    // The event carries five arguments; with fewer, nothing is read and the base alone handles it.
    if (p && p->cArgs > 4) {
        const std::wstring url = eventText(p, 1);
        const std::wstring frame = eventText(p, 2);
        const long status = eventNumber(p, 3, 0);
        // An empty frame name stands for the page itself. The failure of a single frame is logged
        // but does not make the navigation count as failed.
        if (m_loadState == Loading && frame.empty())
            m_navigationFailed = true;
        wchar_t line[2048];
        if (!frame.empty())
            swprintf(line, 2048, L"Navigation error: url is: %ls, framename: %ls, error code: %ld\n", url.c_str(),
                     frame.c_str(), status);
        else
            swprintf(line, 2048, L"Navigation error: url is: %ls error code: %ld\n", url.c_str(), status);
        hostLog(kSource, __LINE__, line);
    }
    return WebBrowser::onNavigateError(l, f, p, r, e, a);
}

bool qzWidgetBrowser::isOwnControl(DISPPARAMS* params)
{
    IUnknown* subject = eventObjectIdentity(params);
    IWebBrowser2* own = getControl();
    if (!subject || !own)
        return false;
    IUnknown* ownIdentity = nullptr;
    // One COM object may hand out different pointers for different interfaces. Only the IUnknown
    // pointer is the same each time, so that is the one compared.
    if (FAILED(own->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ownIdentity))) || !ownIdentity)
        return false;
    // Just the pointer's value is needed from here on, so the reference is given back before the
    // comparison.
    ownIdentity->Release();
    return ownIdentity == subject;
}

// Mouse rules ----------------------------------------------------------------------------------------

void qzWidgetBrowser::finishMove()
{
    // Cleared before endMove, so a mouse message that arrives during that call does not finish the
    // move a second time.
    m_moving = false;
    endMove();
}

void qzWidgetBrowser::activateIfFocused()
{
    // The focus may sit in a child window of the page, so its root is compared. OnNcActivate is
    // then called as for a real activation and turns a pending click into the interactive state.
    if (GetAncestor(GetFocus(), GA_ROOT) == m_hwnd && !isHandleShown())
        OnNcActivate(1, 0);
}

LRESULT qzWidgetBrowser::pageMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam, bool ieServer)
{
    auto base = [&] {
        return ieServer ? WebBrowser::onIEServerMessage(wnd, message, wParam, lParam)
                        : WebBrowser::onBrowserChildMessage(wnd, message, wParam, lParam);
    };
    // Read before the switch, so the cases judge by the state in which the message arrived. The
    // mouse-move case asks again, because it may have shown the bar itself.
    const bool pageGetsMouse = isLoaded() && isHandleShown();
    switch (message) {
    case WM_NCHITTEST:
        // The release may have gone to another window or to the system's move loop, so a hit test
        // with the button up ends the move as well.
        if (m_moving && !isMouseLeftButtonDown())
            finishMove();
        if (m_interactive || isHandleShown())
            return isLoaded() ? base() : HTCLIENT;
        SendMessageW(m_hwnd, WM_NCHITTEST, wParam, lParam);
        SetCursor(moveCursor());
        // Calling the page a caption makes the next press arrive as WM_NCLBUTTONDOWN, which starts
        // the drag below.
        return HTCAPTION;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        // Over a browser window other than the page's own, the move ends even with the button
        // down, unless the page is to get the mouse.
        if (m_moving && (!isMouseLeftButtonDown() || (!ieServer && !pageGetsMouse)))
            finishMove();
        if (m_handle && !isHandleShown())
            showHandle(true);
        return isLoaded() && isHandleShown() ? base() : 0;
    case WM_NCLBUTTONDOWN:
        // Remembered for the activation that follows. Without it OnNcActivate(1) changes nothing,
        // and the bar could not be shown on the next mouse move.
        if (!m_interactive)
            m_clickPending = true;
        if (!m_interactive && !isHandleShown()) {
            if (!m_moving) {
                m_moving = true;
                beginMove();
            }
            // The system moves the whole widget until the button is released.
            SendMessageW(m_hwnd, WM_NCLBUTTONDOWN, wParam, lParam);
            // Reached only after the system's move loop has ended, thus after the drag.
            SetCursor(moveCursor());
            activateIfFocused();
            return 0;
        }
        activateIfFocused();
        return base();
    case WM_NCLBUTTONUP:
    case WM_LBUTTONUP:
        if (!m_interactive && ieServer)
            m_clickPending = true;
        if (m_moving)
            finishMove();
        return pageGetsMouse ? base() : 0;
    default:
        // The outer browser windows set their cursor even while the bar is hidden; the page's own
        // window does not.
        if (message == WM_SETCURSOR && !ieServer)
            return base();
        if (isPageMouseMessage(message))
            return pageGetsMouse ? base() : 0;
        return base();
    }
}

LRESULT qzWidgetBrowser::onIEServerMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return pageMessage(wnd, message, wParam, lParam, true);
}

LRESULT qzWidgetBrowser::onBrowserChildMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return pageMessage(wnd, message, wParam, lParam, false);
}

LRESULT qzWidgetBrowser::WndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        return 0x21FF;  // every key
    case WM_NCLBUTTONUP:
    case WM_LBUTTONUP:
        if (m_moving)
            finishMove();
        break;
    case WM_MOUSEMOVE:
        // This is only a request: showHandle refuses it until a click has made the widget
        // interactive.
        if (m_handle && !isHandleShown())
            showHandle(true);
        if (!(isLoaded() && isHandleShown()))
            return 0;
        break;
    default:
        break;
    }
    return WebBrowser::WndProc(wnd, message, wParam, lParam);
}

void qzWidgetBrowser::OnNcActivate(WPARAM wParam, LPARAM)
{
    // An activation that follows no click on the page leaves the state; every deactivation clears it.
    if (m_clickPending || wParam != 1) {
        // One click serves one activation.
        m_clickPending = false;
        m_interactive = wParam != 0;
    }
}

// Handle bar and grips -------------------------------------------------------------------------------

bool qzWidgetBrowser::isHandleShown() const
{
    return m_handle && m_handle->IsVisible();
}

void qzWidgetBrowser::showGrips(bool show)
{
    const RECT rect = GetScreenRect();
    if (m_topLeftGrip) {
        const SIZE grip = m_topLeftGrip->GetSize();
        // The grips stand outside the corners. For a widget from 100,100 to 500,400 and a grip of
        // 12 by 12, the first goes to 88,88 and the second to 500,400. Hidden grips are sent to
        // 0,0.
        m_topLeftGrip->ShowAt(show, show ? rect.left - grip.cx : 0, show ? rect.top - grip.cy : 0);
    }
    if (m_bottomRightGrip)
        m_bottomRightGrip->ShowAt(show, show ? rect.right : 0, show ? rect.bottom : 0);
}

void qzWidgetBrowser::showHandle(bool show)
{
    if (m_movedWhileMoving) {
        m_movedWhileMoving = false;
        // After the user has dragged the widget, the first request to show the bar hides it.
        if (show) {
            // A virtual call, so a derived class also does its own work for the hiding.
            showHandle(false);
            return;
        }
    }
    if (show) {
        if (!m_interactive)
            return;
        // Zero starts the countdown afresh, and a negative value stops it. Each accepted request
        // therefore gives the bar its full time again.
        m_hideCountdown = 0;
        if (m_handle)
            m_handle->ShowHandle(true);
        // While the page is loading only the bar appears, without grips and without taking the
        // foreground.
        if (!isLoaded())
            return;
        showGrips(true);
        SetForegroundWindow(m_hwnd);
        return;
    }
    // Hiding the bar ends the interactive state, so hovering alone does not bring it back; another
    // click is needed.
    m_interactive = false;
    m_hideCountdown = -1;
    if (m_handle)
        m_handle->ShowHandle(false);
    showGrips(false);
    if (GetActiveWindow() == m_hwnd)
        SetForegroundWindow(GetDesktopWindow());
}

RECT qzWidgetBrowser::getActiveArea() const
{
    // The widget with its bar (right of it at its top) and its grips (beyond two corners), from their
    // sizes: the grips and bar stand elsewhere while hidden, so their screen places tell nothing.
    const RECT widget = GetScreenRect();
    RECT area = widget;
    // UnionRect ignores an empty rectangle, so a part without size adds nothing. The union also
    // covers the gap before the bar, and a cursor crossing it does not count as outside.
    auto add = [&area](const RECT& part) { UnionRect(&area, &area, &part); };
    if (m_handle) {
        const SIZE bar = m_handle->GetSize();
        const LONG left = widget.right + CEmbedWebWidgetHandle::BarGap;
        add(RECT{left, widget.top, left + bar.cx, widget.top + bar.cy});
    }
    if (m_topLeftGrip) {
        const SIZE grip = m_topLeftGrip->GetSize();
        add(RECT{widget.left - grip.cx, widget.top - grip.cy, widget.left, widget.top});
    }
    if (m_bottomRightGrip) {
        const SIZE grip = m_bottomRightGrip->GetSize();
        add(RECT{widget.right, widget.bottom, widget.right + grip.cx, widget.bottom + grip.cy});
    }
    return area;
}

bool qzWidgetBrowser::isCursorOutside()
{
    HWND captured = GetCapture();
    for (CBaseWnd* part : {static_cast<CBaseWnd*>(m_handle), static_cast<CBaseWnd*>(m_topLeftGrip),
                           static_cast<CBaseWnd*>(m_bottomRightGrip)}) {
        // A part that holds the capture is in use, as in the drag of a grip, and the cursor may
        // then be far from the widget.
        if (part && captured && captured == part->GetHwnd())
            return false;
    }
    POINT cursor;
    // An unreadable cursor position counts as inside, which keeps the bar.
    if (!GetCursorPos(&cursor))
        return false;
    const RECT area = getActiveArea();
    return !PtInRect(&area, cursor);
}

void qzWidgetBrowser::checkHandle()
{
    if (m_hideCountdown < 0)
        return;
    // The cursor is looked at only on every HideTicks-th tick. If it is inside at that moment, a
    // full new count begins, however often it was outside in between.
    if (++m_hideCountdown < HideTicks)
        return;
    if (isCursorOutside()) {
        showHandle(false);
        m_hideCountdown = -1;
    } else {
        m_hideCountdown = 0;
    }
}

void qzWidgetBrowser::OnTimer(WPARAM wParam, LPARAM lParam)
{
    if (wParam == TimerId) {
        if (!m_pageShown && m_animationMs > LoadingLimitMs)
            showPage();  // the page never said it was ready
        animateLoading();
        checkHandle();
    }
    WebBrowser::OnTimer(wParam, lParam);
}

void qzWidgetBrowser::OnWindowPosChanged(WPARAM wParam, LPARAM lParam)
{
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    if (!pos)
        return;
    const bool sized = !(pos->flags & SWP_NOSIZE);
    const bool moved = !(pos->flags & SWP_NOMOVE);
    // The frames have the window's size, so a resize during loading makes new ones and starts
    // again with the first.
    if (sized && !isLoaded()) {
        freeLoadingFrames();
        loadLoadingFrames();
        m_shownFrame = 0;
    }
    // Only a drag by the user sets this; a move made by the program leaves m_moving false.
    if (moved && m_moving)
        m_movedWhileMoving = true;
    WebBrowser::OnWindowPosChanged(wParam, lParam);
    if (!isLoaded())
        CLayeredWnd::OnWindowPosChanged(wParam, lParam);
    // For a minimised or hidden window the bar and grips stay where they are.
    if (!m_hwnd || IsIconic(m_hwnd) || !IsWindowVisible(m_hwnd))
        return;
    if (moved) {
        // Hidden grips are moved along too, whereas a resize places only the visible ones.
        placeGrips(false);
        if (isHandleShown())
            m_handle->Post(WM_DESK_HANDLE_FOLLOW, 0, 0);
    }
    if (sized && isLoaded()) {
        if (isHandleShown())
            m_handle->ShowHandle(true);
        placeGrips(true);
    }
}

void qzWidgetBrowser::placeGrips(bool visibleOnly)
{
    const RECT rect = GetScreenRect();
    // No activation, because taking it from the widget would clear its interactive state; size and
    // stacking order stay as well.
    const UINT flags = SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE;
    if (m_topLeftGrip && (!visibleOnly || m_topLeftGrip->IsVisible())) {
        const SIZE grip = m_topLeftGrip->GetSize();
        SetWindowPos(m_topLeftGrip->GetHwnd(), nullptr, rect.left - grip.cx, rect.top - grip.cy, 0, 0, flags);
    }
    if (m_bottomRightGrip && (!visibleOnly || m_bottomRightGrip->IsVisible()))
        SetWindowPos(m_bottomRightGrip->GetHwnd(), nullptr, rect.right, rect.bottom, 0, 0, flags);
}

// Panning --------------------------------------------------------------------------------------------

void qzWidgetBrowser::beginPanning()
{
    m_panning = true;
    m_cursorBeforePanning = GetCursor();
    m_panDragging = false;
    SetCursor(hostSkin().handUp);
}

void qzWidgetBrowser::endPanning()
{
    m_panning = false;
    m_panDragging = false;
    // Null means there was no cursor before, and then the present one stays.
    if (m_cursorBeforePanning)
        SetCursor(m_cursorBeforePanning);
}

LRESULT qzWidgetBrowser::onPanningMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_PARENTNOTIFY:
        return WebBrowser::onIEServerMessage(wnd, message, wParam, lParam);
    case WM_NCHITTEST:
        SetCursor(m_panDragging ? hostSkin().handDown : hostSkin().handUp);
        // The client answer makes a press arrive as WM_LBUTTONDOWN. As a caption it would start
        // moving the widget instead.
        return HTCLIENT;
    case WM_LBUTTONDOWN:
        m_panDragging = true;
        SetCursor(hostSkin().handDown);
        // Screen coordinates, because the press may come to a page child while the later moves
        // come to the captured main window; both lead back to this method.
        GetCursorPos(&m_lastPanPoint);
        SetCapture(m_hwnd);
        return 0;
    case WM_MOUSEMOVE:
        if (m_panDragging) {
            POINT now;
            GetCursorPos(&now);
            // The page follows the hand: a move from x 200 to x 190 scrolls by 10 to the right,
            // which shifts the content 10 to the left. Moves without a change of place are
            // skipped.
            if (now.x != m_lastPanPoint.x || now.y != m_lastPanPoint.y)
                scrollBy(m_lastPanPoint.x - now.x, m_lastPanPoint.y - now.y);
            m_lastPanPoint = now;
        }
        return 0;
    case WM_LBUTTONUP:
        m_panDragging = false;
        SetCursor(hostSkin().handUp);
        ReleaseCapture();
        return 0;
    default:
        return 0;
    }
}

// Thumbnails -----------------------------------------------------------------------------------------

void qzWidgetBrowser::getCaptureRects(bool, RECT& capture, RECT& bounds)
{
    // Here the picture and its bounds are the same; a derived class separates them when scroll
    // bars are to be left out.
    capture = GetClientArea();
    bounds = capture;
}

void qzWidgetBrowser::captureThumbnail()
{
    updateThumbnail(true, true);
}

wxBitmap qzWidgetBrowser::snapshot()
{
    wxBitmap picture;
    // On failure the result is an empty bitmap, so callers test it with IsOk before use.
    return saveThumbnail(nullptr, false, false, &picture) ? picture : wxBitmap();
}
