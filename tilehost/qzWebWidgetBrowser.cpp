/*
 * Fits the browser window to the page rectangle kept with its instance and keeps the stored scroll
 * offsets in step with the page. When the top document completes, the load state is set, the
 * window takes the stored size and the scroll bars are trimmed off; later the handle bar's showing
 * and hiding undo and redo the trim. The timer polls for scrolling and marks a change, and
 * savePosition then writes offsets and bar sizes. Input messages of the window and of its page
 * children pass a panning test before the base class sees them.
 */
#include "tilehost/qzWebWidgetBrowser.h"

#include "share/Utf8StringRet.h"
#include "share/qzObjectIns.h"
#include "share/qzWebWidget.h"
#include "share/qzWidget.h"

#include <memory>

const wchar_t qzWebWidgetBrowser::ClassName[] = L"\u6F84\u5C7F Widget Browser - Web";

qzWebWidgetBrowser::qzWebWidgetBrowser() : m_lastScrollCheck(GetTickCount())
{
    // The base constructor has already passed its own name, so this later call decides the name in
    // force when create runs.
    SetClassName(ClassName);
}

bool qzWebWidgetBrowser::create(HWND parent, DWORD exStyle, DWORD style, const wchar_t* title, int x, int y,
                                int width, int height)
{
    return qzWidgetBrowser::create(parent, exStyle, style, title, x, y, width, height, true);
}

WebBrowser* qzWebWidgetBrowser::createInstance()
{
    auto* made = new qzWebWidgetBrowser();
    // The 400 by 400 size is only a start: sizeToContent replaces it with the instance's size once
    // the page is shown.
    if (made->create(nullptr, WS_EX_LAYERED | WS_EX_TOOLWINDOW, WS_POPUP, L"WebWidgetBrowser", 0, 0, 400, 400))
        return made;
    // A failed create may leave a window or a bar behind, and Destroy takes those down.
    made->Destroy();
    return nullptr;
}

void qzWebWidgetBrowser::setURL(const std::string& address)
{
    const std::wstring wide = convertUtf8ToWstring(address);
    navigate(wide, 0);
    // Kept only after navigate returns, so until then getAddress gives the previous address.
    m_url = wide;
}

HRESULT qzWebWidgetBrowser::onDocumentComplete(LCID l, WORD f, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a)
{
    // Frames raise this event too; only the top browser's own completion shows the page.
    // setLoadState already sizes and trims through showPage, so the calls below are a second pass:
    // a trimmed window differs from the stored size, is brought back to it and is then measured
    // and trimmed afresh.
    if (isOwnControl(p)) {
        setLoadState(PageShown);
        sizeToContent();
        applyTrim(false);
    }
    if (getLoadState() == PageShown && !isNavigationFailed())
        m_retry.arm(GetTickCount());
    return qzWidgetBrowser::onDocumentComplete(l, f, p, r, e, a);
}

void qzWebWidgetBrowser::showPage()
{
    // The base does its part only once, while sizing and trimming run on each call.
    qzWidgetBrowser::showPage();
    sizeToContent();
    applyTrim(false);
}

void qzWebWidgetBrowser::sizeToContent()
{
    AutoCleanComInterface<qzObjectIns> instance = getObjectIns();
    if (!instance)
        return;
    const SIZE size = GetSize();
    if (size.cx != instance->getWidth() || size.cy != instance->getHeight()) {
        resizeClient(instance->getWidth(), instance->getHeight(), true);
        const RECT rect{0, 0, instance->getWidth(), instance->getHeight()};
        setObjectRects(rect, rect);
        // The window has its full size again. If the flag stayed set, applyTrim(false) would
        // return at once and leave the scroll bars in view.
        m_trimmed = false;
    }
    const int offsetX = instance->getOffsetX();
    const int offsetY = instance->getOffsetY();
    if (offsetX == 0 && offsetY == 0)
        return;
    AutoCleanComInterface<IHTMLElement2> horizontal, vertical;
    findScrollElements(std::addressof(horizontal), std::addressof(vertical));
    if (!horizontal || !vertical)
        return;
    horizontal->put_scrollLeft(offsetX);
    vertical->put_scrollTop(offsetY);
    // A page scrolls no further than its content allows, so the offsets are read back. Only when
    // both arrived are the guards lifted, and from then on a return to the origin counts as a
    // scroll by the user.
    long left = 0, top = 0;
    horizontal->get_scrollLeft(&left);
    vertical->get_scrollTop(&top);
    if (left == offsetX && top == offsetY) {
        m_restoreX = NoRestoreGuard;
        m_restoreY = NoRestoreGuard;
    }
}

SIZE qzWebWidgetBrowser::pageClientSize()
{
    int size[2] = {0, 0};
    // If nothing is written here, the zeros remain and applyTrim takes them as no known size.
    storeScroll(false, size);
    return SIZE{size[0], size[1]};
}

void qzWebWidgetBrowser::applyTrim(bool handleShown)
{
    // The argument is the state wanted: true undoes the trim, false makes it. Undoing also needs
    // the bar to be really visible, since a request to show it can be refused.
    if (!isLoaded() || (handleShown && !isHandleShown()))
        return;
    if (m_trimmed) {
        if (!handleShown)
            return;
        resizeClient(m_full.right - m_full.left, m_full.bottom - m_full.top, true);
        setObjectRects(m_full, m_full);
        m_trimmed = false;
        return;
    }
    if (handleShown)
        return;
    const SIZE window = GetSize();
    const SIZE client = pageClientSize();
    if (client.cx == 0 || client.cy == 0 || (client.cx == window.cx && client.cy == window.cy))
        return;
    // For a window of 400 by 300 whose page has a client size of 383 by 283, m_full becomes 400 by
    // 300 and the window shrinks to 383 by 283. The page object keeps the full rectangle and is
    // clipped to the smaller one, so its layout stays and the bars fall outside.
    m_full = RECT{0, 0, window.cx, window.cy};
    resizeClient(client.cx, client.cy, true);
    const RECT clip{0, 0, client.cx, client.cy};
    setObjectRects(m_full, clip);
    m_trimmed = true;
}

void qzWebWidgetBrowser::showHandle(bool show)
{
    // The base goes first because applyTrim looks at the bar's actual visibility. After a drag the
    // base answers a show request by hiding, and applyTrim(true) then does nothing.
    qzWidgetBrowser::showHandle(show);
    applyTrim(show);
}

void qzWebWidgetBrowser::getScrollBarSizes(int& verticalBarWidth, int& horizontalBarHeight,
                                           IHTMLElement2* horizontal, IHTMLElement2* vertical)
{
    const SIZE window = GetSize();
    const LONG fullWidth = m_full.right - m_full.left;
    const LONG fullHeight = m_full.bottom - m_full.top;
    // While trimmed, the bars are what was cut off: 400 by 300 less a window of 383 by 283 gives
    // 17 and 17. m_full outlives the trim, so the flag is tested as well.
    if (m_trimmed && (window.cx < fullWidth || window.cy < fullHeight)) {
        verticalBarWidth = fullWidth - window.cx;
        horizontalBarHeight = fullHeight - window.cy;
        return;
    }
    qzWidgetBrowser::getScrollBarSizes(verticalBarWidth, horizontalBarHeight, horizontal, vertical);
}

void qzWebWidgetBrowser::getCaptureRects(bool wholePage, RECT& capture, RECT& bounds)
{
    const RECT client = GetClientArea();
    // An untrimmed window still has its scroll bars, so the whole-page capture takes the page's
    // client size. A trimmed one has lost them already: its client area is captured and m_full
    // gives the bounds.
    if (wholePage && !m_trimmed) {
        const SIZE page = pageClientSize();
        capture = RECT{0, 0, page.cx, page.cy};
        bounds = client;
        return;
    }
    capture = client;
    bounds = m_trimmed ? m_full : client;
}

bool qzWebWidgetBrowser::trackScroll()
{
    AutoCleanComInterface<qzObjectIns> instance = getObjectIns();
    AutoCleanComInterface<IHTMLElement2> horizontal, vertical;
    findScrollElements(std::addressof(horizontal), std::addressof(vertical));
    if (!instance || !horizontal || !vertical)
        return false;
    long left = 0, top = 0;
    horizontal->get_scrollLeft(&left);
    vertical->get_scrollTop(&top);
    const bool differs = left != instance->getOffsetX() || top != instance->getOffsetY();
    // Until the stored offsets are applied, the page's own start at the origin is no scroll of the user's;
    // any other place is, a vertical-only one as well.
    const bool restorePending = left == m_restoreX && top == m_restoreY;
    if (!differs || restorePending)
        return false;
    m_restoreX = NoRestoreGuard;
    m_restoreY = NoRestoreGuard;
    instance->setOffsetX(left);
    instance->setOffsetY(top);
    if (m_webWidget) {
        m_webWidget->setOffsetX(left);
        m_webWidget->setOffsetY(top);
    }
    return true;
}

void qzWebWidgetBrowser::OnTimer(WPARAM wParam, LPARAM lParam)
{
    if (wParam == TimerId) {
        if (m_retry.isDue(GetTickCount())) {
            // Trimmed before the attempt, so that the scroll bars are off the window when the
            // thumbnail is made.
            if (!m_trimmed && !isHandleShown())
                applyTrim(false);
            m_retry.attempted(updateThumbnail(false, false), GetTickCount());
        }
        // The unsigned subtraction holds when the tick counter wraps: 0x10 less 0xFFFFFFF0 is 32.
        if (getObjectIns() && isLoaded() && GetTickCount() - m_lastScrollCheck > ScrollCheckMs) {
            // Once a change is marked the polling rests, because savePosition reads the position
            // again itself.
            if (!isChanged() && trackScroll())
                markChanged();
            m_lastScrollCheck = GetTickCount();
        }
    }
    qzWidgetBrowser::OnTimer(wParam, lParam);
}

void qzWebWidgetBrowser::savePosition(bool notify)
{
    AutoCleanComInterface<qzObjectIns> instance = getObjectIns();
    AutoCleanComInterface<qzWidget> widget = getWidget();
    if (isChanged()) {
        trackScroll();
        AutoCleanComInterface<IHTMLElement2> horizontal, vertical;
        findScrollElements(std::addressof(horizontal), std::addressof(vertical));
        int barWidth = 0, barHeight = 0;
        getScrollBarSizes(barWidth, barHeight, horizontal, vertical);
        if (widget && widget->getReducedWidth() != barWidth)
            widget->setReducedWidth(barWidth);
        if (instance && instance->getReducedWidth() != barWidth)
            instance->setReducedWidth(barWidth);
        if (widget && widget->getReducedHeight() != barHeight)
            widget->setReducedHeight(barHeight);
        if (instance && instance->getReducedHeight() != barHeight)
            instance->setReducedHeight(barHeight);
        if (widget)
            widget->save(notify);
    }
    qzWidgetBrowser::savePosition(notify);
}

void qzWebWidgetBrowser::copyViewToWidget()
{
    AutoCleanComInterface<qzObjectIns> instance = getObjectIns();
    if (!m_webWidget || !instance)
        return;
    m_webWidget->setOffsetX(instance->getOffsetX());
    m_webWidget->setOffsetY(instance->getOffsetY());
    m_webWidget->setViewWidth(instance->getWidth());
    m_webWidget->setViewHeight(instance->getHeight());
}

void qzWebWidgetBrowser::resizeTopLeft(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    // The base must run first: copyViewToWidget reads the instance's size and offsets as the
    // resize left them.
    qzWidgetBrowser::resizeTopLeft(dx, dy);
    copyViewToWidget();
}

void qzWebWidgetBrowser::resizeBottomRight(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    qzWidgetBrowser::resizeBottomRight(dx, dy);
    copyViewToWidget();
}

// Panning with Ctrl ----------------------------------------------------------------------------------

bool qzWebWidgetBrowser::panningWanted() const
{
    return isLoaded() && !isHandleShown() && isControlHeld();
}

namespace {
// Panning takes the mouse and the keys only: timers, moves and the window's end go on as usual.
bool isInputMessage(UINT message)
{
    return message == WM_NCHITTEST || message == WM_SETCURSOR || (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}
}  // namespace

bool qzWebWidgetBrowser::panningMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (!isInputMessage(message))
        return false;
    // Panning starts with the first input message that finds Ctrl held and the bar hidden, and
    // ends with the first that does not. That last message returns false and so still gets its
    // usual handling.
    if (panningWanted()) {
        if (!isPanning())
            beginPanning();
        result = onPanningMessage(wnd, message, wParam, lParam);
        return true;
    }
    if (isPanning())
        endPanning();
    return false;
}

LRESULT qzWebWidgetBrowser::WndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (panningMessage(wnd, message, wParam, lParam, result))
        return result;
    return qzWidgetBrowser::WndProc(wnd, message, wParam, lParam);
}

LRESULT qzWebWidgetBrowser::onIEServerMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (panningMessage(wnd, message, wParam, lParam, result))
        return result;
    return qzWidgetBrowser::onIEServerMessage(wnd, message, wParam, lParam);
}

LRESULT qzWebWidgetBrowser::onBrowserChildMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (panningMessage(wnd, message, wParam, lParam, result))
        return result;
    // The page's other windows follow the page's own rules here.
    return qzWidgetBrowser::onIEServerMessage(wnd, message, wParam, lParam);
}
