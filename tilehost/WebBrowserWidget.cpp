// The widget window interfaces (resize, move, colour filter) and the page scrolling they rest on.
#include "tilehost/WebBrowser.h"

#include "tilehost/HostMessageBox.h"

#include "share/Utf8StringRet.h"
#include "share/qzIShowWidget.h"
#include "share/qzLibrary.h"
#include "share/qzObjectIns.h"
#include "share/qzWebWidget.h"
#include "share/qzWidget.h"

#include <wx/window.h>

#include <memory>

// Scrolling ------------------------------------------------------------------------------------------

int WebBrowser::chooseScrollElement(const ScrollBox* document, const ScrollBox* body, bool horizontal)
{
    // A missing element counts as one that does not scroll, so both pointers may be null.
    auto scrolls = [horizontal](const ScrollBox* box) {
        return box && (horizontal ? box->scrollsHorizontally() : box->scrollsVertically());
    };
    // The answer is 1 for the document, 2 for the body and 0 for neither. An element that scrolls
    // along the asked axis wins, the document first; if neither scrolls, the first one present is
    // taken. With a document that does not scroll and a body that does, the answer is 2.
    if (scrolls(document))
        return 1;
    if (scrolls(body))
        return 2;
    if (document)
        return 1;
    if (body)
        return 2;
    return 0;
}

// False means only that there was no element. The results of the single reads are not checked, so
// true does not promise that each size was obtained.
bool WebBrowser::readScrollBox(IHTMLElement2* element, ScrollBox& box)
{
    if (!element)
        return false;
    element->get_clientWidth(&box.clientWidth);
    element->get_scrollWidth(&box.scrollWidth);
    element->get_clientHeight(&box.clientHeight);
    element->get_scrollHeight(&box.scrollHeight);
    // The offset sizes belong to IHTMLElement, not to IHTMLElement2, hence the second interface.
    // An element that does not give it keeps the box's own offset values.
    AutoCleanComInterface<IHTMLElement> plain;
    if (SUCCEEDED(element->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(&plain))) && plain) {
        plain->get_offsetWidth(&box.offsetWidth);
        plain->get_offsetHeight(&box.offsetHeight);
    }
    return true;
}

// Either output may be null when the caller needs one axis only. The axes are decided apart, so
// the horizontal one can end up with the document and the vertical one with the body.
void WebBrowser::findScrollElements(AutoCleanComInterface<IHTMLElement2>* horizontal,
                                    AutoCleanComInterface<IHTMLElement2>* vertical)
{
    if (!horizontal && !vertical)
        return;
    AutoCleanComInterface<IHTMLElement2> document = getElementById(nullptr);
    AutoCleanComInterface<IHTMLElement2> body = getBodyElement2();
    ScrollBox documentBox;
    ScrollBox bodyBox;
    const ScrollBox* documentRead = readScrollBox(document, documentBox) ? &documentBox : nullptr;
    const ScrollBox* bodyRead = readScrollBox(body, bodyBox) ? &bodyBox : nullptr;
    auto pick = [&](AutoCleanComInterface<IHTMLElement2>* out, bool alongX) {
        if (!out)
            return;
        // On 0 the output is left as it came in, so a caller must pass an empty pointer if it
        // wants to recognise that nothing was found.
        const int chosen = chooseScrollElement(documentRead, bodyRead, alongX);
        if (chosen == 1)
            *out = document;
        else if (chosen == 2)
            *out = body;
    };
    pick(horizontal, true);
    pick(vertical, false);
}

// A bar's thickness is the window's size less the element's client size across that bar: a window
// 300 wide around a client width of 283 gives a vertical bar of 17. Both elements must be passed
// for either to be used; with one missing, both are looked up anew.
void WebBrowser::getScrollBarSizes(int& verticalBarWidth, int& horizontalBarHeight, IHTMLElement2* horizontal,
                                   IHTMLElement2* vertical)
{
    verticalBarWidth = 0;
    horizontalBarHeight = 0;
    AutoCleanComInterface<IHTMLElement2> foundX(horizontal, true);
    AutoCleanComInterface<IHTMLElement2> foundY(vertical, true);
    if (!horizontal || !vertical) {
        // The search does not clear its outputs when it finds nothing, so a single element passed
        // in would otherwise survive it.
        foundX.reset();
        foundY.reset();
        findScrollElements(std::addressof(foundX), std::addressof(foundY));
    }
    const SIZE size = GetSize();
    long client = 0;
    // A client size of 0 is taken as no measurement; subtracting it would report the whole window
    // height as the bar.
    if (foundX && SUCCEEDED(foundX->get_clientHeight(&client)) && client != 0)
        horizontalBarHeight = size.cy - client;
    client = 0;
    if (foundY && SUCCEEDED(foundY->get_clientWidth(&client)) && client != 0)
        verticalBarWidth = size.cx - client;
}

// A given element is scrolled along both axes; without one, each axis gets the element that
// findScrollElements picks for it. The steps are relative to the live position, and an axis whose
// position cannot be read is not moved.
void WebBrowser::scrollBy(int dx, int dy, IHTMLElement2* element)
{
    AutoCleanComInterface<IHTMLElement2> alongX(element, true);
    AutoCleanComInterface<IHTMLElement2> alongY(element, true);
    if (!element)
        findScrollElements(std::addressof(alongX), std::addressof(alongY));
    long position = 0;
    if (alongX && SUCCEEDED(alongX->get_scrollLeft(&position)))
        alongX->put_scrollLeft(position + dx);
    position = 0;
    if (alongY && SUCCEEDED(alongY->get_scrollTop(&position)))
        alongY->put_scrollTop(position + dy);
}

void WebBrowser::resizeClient(int cx, int cy, bool clientSize)
{
    if (!m_hwnd)
        return;
    // The frame's share is added to a client size: with an outer size of 316 by 239 around a
    // client area of 300 by 200, a request for 400 by 300 becomes 416 by 339.
    if (clientSize) {
        const SIZE outer = GetSize();
        const RECT client = GetClientArea();
        cx += outer.cx - (client.right - client.left);
        cy += outer.cy - (client.bottom - client.top);
    }
    // SWP_NOMOVE makes the two zeros for the position meaningless: the top left corner stays where
    // it is.
    SetWindowPos(m_hwnd, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// qzIWidgetResize ------------------------------------------------------------------------------------

WebBrowser::Crop WebBrowser::cropTopLeft(const RECT& window, int dx, int dy, int storedLeft, int storedTop)
{
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    if (dx > width)
        dx = width - 1;
    if (dy > height)
        dy = height - 1;
    Crop crop;
    // The content is meant to stay still on the screen while the edge moves over it, so the scroll
    // offset takes the same step as the edge. Left edge 100, stored offset 20 and dx 50 give
    // offset 70 and edge 150.
    crop.scrollLeft = dx + storedLeft;
    crop.scrollTop = dy + storedTop;
    int excessX = 0;
    int excessY = 0;
    // The edge cannot uncover more than was scrolled away. With left edge 100, stored offset 20
    // and dx -50 the offset would be -30; it becomes 0, and the excess of 30 moves the edge back
    // from 50 to 80, just the 20 that were hidden.
    if (crop.scrollLeft < 0) {
        excessX = -crop.scrollLeft;
        crop.scrollLeft = 0;
    }
    if (crop.scrollTop < 0) {
        excessY = -crop.scrollTop;
        crop.scrollTop = 0;
    }
    crop.window = window;
    // Only left and top change, so the right and bottom edges keep their place and the width and
    // height follow from the difference.
    crop.window.left += dx + excessX;
    crop.window.top += dy + excessY;
    return crop;
}

// Each field is written on every call. A missing element or a failed read stores 0, so no value
// from an earlier page state stays behind. resizeTopLeft and resizeBottomRight later work from
// these fields.
void WebBrowser::storeScrollOf(IHTMLElement2* horizontal, IHTMLElement2* vertical)
{
    long value = 0;
    m_scrollWidth = horizontal && SUCCEEDED(horizontal->get_scrollWidth(&value)) ? value : 0;
    value = 0;
    m_scrollLeft = horizontal && SUCCEEDED(horizontal->get_scrollLeft(&value)) ? value : 0;
    value = 0;
    m_scrollHeight = vertical && SUCCEEDED(vertical->get_scrollHeight(&value)) ? value : 0;
    value = 0;
    m_scrollTop = vertical && SUCCEEDED(vertical->get_scrollTop(&value)) ? value : 0;
}

// What size receives depends on store: the full scroll extents with it, the visible client sizes
// without it. size must have room for two values, width first; it may be null when only the
// storing is wanted.
void WebBrowser::storeScroll(bool store, int* size)
{
    if (!store && !size)
        return;
    AutoCleanComInterface<IHTMLElement2> horizontal;
    AutoCleanComInterface<IHTMLElement2> vertical;
    findScrollElements(std::addressof(horizontal), std::addressof(vertical));
    // Storing comes first because the extents handed out below are read from the fields it fills.
    if (store)
        storeScrollOf(horizontal, vertical);
    if (!size)
        return;
    long client = 0;
    if (store) {
        size[0] = horizontal ? m_scrollWidth : 0;
        size[1] = vertical ? m_scrollHeight : 0;
        return;
    }
    size[0] = horizontal && SUCCEEDED(horizontal->get_clientWidth(&client)) ? client : 0;
    client = 0;
    size[1] = vertical && SUCCEEDED(vertical->get_clientHeight(&client)) ? client : 0;
}

void WebBrowser::resizeTopLeft(int dx, int dy)
{
    AutoCleanComInterface<IHTMLElement2> horizontal;
    AutoCleanComInterface<IHTMLElement2> vertical;
    findScrollElements(std::addressof(horizontal), std::addressof(vertical));
    // Both axes need an element, since the new offsets are written to each without a further test.
    if (!horizontal || !vertical || !m_hwnd)
        return;
    // The crop starts from the stored offsets, not from the page's live ones, so storeScroll or an
    // earlier resize must have set them.
    const Crop crop = cropTopLeft(GetScreenRect(), dx, dy, m_scrollLeft, m_scrollTop);
    const int width = crop.window.right - crop.window.left;
    const int height = crop.window.bottom - crop.window.top;
    // The window is resized before the page is scrolled. A smaller view allows a larger offset;
    // scrolling first could be cut off at the old limit.
    SetWindowPos(m_hwnd, nullptr, crop.window.left, crop.window.top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    const RECT inPlace{0, 0, width, height};
    setObjectRects(inPlace, inPlace);
    horizontal->put_scrollLeft(crop.scrollLeft);
    vertical->put_scrollTop(crop.scrollTop);
    if (m_instance) {
        m_instance->setOffsetX(crop.scrollLeft);
        m_instance->setOffsetY(crop.scrollTop);
        m_instance->setWidth(width);
        m_instance->setHeight(height);
        markChanged();
    }
    // The page may limit an offset it is given, so the fields are read back from it and the next
    // crop starts from what it really holds.
    storeScrollOf(horizontal, vertical);
}

void WebBrowser::resizeBottomRight(int dx, int dy)
{
    const SIZE size = GetSize();
    const int width = size.cx + dx;
    const int height = size.cy + dy;
    resizeClient(width, height, true);
    const RECT inPlace{0, 0, width, height};
    setObjectRects(inPlace, inPlace);
    if (m_instance) {
        // The top left corner has not moved, so the stored offsets are passed on unchanged beside
        // the new size.
        m_instance->setOffsetX(m_scrollLeft);
        m_instance->setOffsetY(m_scrollTop);
        m_instance->setWidth(width);
        m_instance->setHeight(height);
        markChanged();
    }
}

// qzIWidgetMove --------------------------------------------------------------------------------------

std::string WebBrowser::getCode()
{
    return m_widget ? m_widget->getInstanceCode(m_instance).str() : std::string();
}

std::string WebBrowser::getURL()
{
    // The conversion may give null, for which the address is empty, just as it is without a
    // library or widget.
    qzWebWidget* web = m_library && m_widget ? m_library->dynamicConvertWebWidget(m_widget) : nullptr;
    return web ? web->getInstanceURL(m_instance).str() : std::string();
}

void WebBrowser::endMove()
{
    // Moves may nest, and only the end of the outermost one saves: from a count of 2 the first
    // call leaves 1 and returns, the second reaches 0 and saves. The count does not fall below 0,
    // and a call that finds it at 0 saves as well.
    if (m_moveCount > 0)
        --m_moveCount;
    if (m_moveCount > 0)
        return;
    savePosition(false);
}

const wchar_t WebBrowser::CloseRefusedText[] =
    L"\u73B0\u5728\u65E0\u6CD5\u5173\u95ED\u8FD9\u4E2A\u5C0F\u5DE5\u5177\uFF1A\u5B83\u7684"
    L"\u8BB0\u5F55\u6682\u65F6\u65E0\u6CD5\u5199\u5165\u3002\n\u8BF7\u7A0D\u540E\u518D\u8BD5\u3002";

void WebBrowser::close()
{
    // Holds this object until the method returns: the calls below can end the window and drop
    // other references, yet the members are read after them.
    AutoCleanComInterface<IOleClientSite> keep(this, true);
    // Without an instance there is no record to change and no one to ask, so the window simply
    // ends.
    if (!m_instance) {
        Destroy();
        return;
    }
    // share hides the instance and calls the host's close, which ends this window.
    AutoCleanComInterface<qzObjectIns> instance = m_instance;
    // The local reference keeps the instance usable for closeWidget below, whatever becomes of
    // m_instance during this call.
    if (!instance->setShown(false, true)) {
        // The record still says shown: the window stays, with its owner, for a later close.
        logEntry(__LINE__, 0, L"The widget was not closed: its record could not be changed");
        hostMessageBox(CloseRefusedText, MessageCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    // share had no host to call back: the owner still ends the window, so that it never keeps a freed one.
    if (!m_destroyed && m_shower)
        m_shower->closeWidget(instance, false);
    // The flag is tested again because closeWidget may already have ended the window.
    if (!m_destroyed)
        Destroy();
}

// qzIColorFilter -------------------------------------------------------------------------------------

namespace {
// A stored colour is keyed, shown and preset by its red, green and blue: a record written elsewhere may
// carry a high byte, with which no pixel would ever match the key.
COLORREF keyColour(COLORREF stored)
{
    return stored & 0x00FFFFFF;
}
}  // namespace

// The instance's own setting goes before the widget's, which is asked only when there is no
// instance; with neither, 0 means no filter. getColor follows the same order.
int WebBrowser::getStatus()
{
    if (m_instance)
        return m_instance->getColorFilterStatus();
    return m_widget ? m_widget->getColorFilterStatus() : 0;
}

COLORREF WebBrowser::getColor()
{
    if (m_instance)
        return keyColour(m_instance->getFilterColor());
    return m_widget ? keyColour(m_widget->getFilterColor()) : 0;
}

namespace {
// One filter field written to both records, each saved without notice.
template <class Value>
void writeToRecords(qzWidget* widget, void (qzWidget::*onWidget)(Value), qzObjectIns* instance,
                    void (qzObjectIns::*onInstance)(Value), Value value)
{
    // Either record may be missing and is then skipped; the other is still written and saved.
    if (widget) {
        (widget->*onWidget)(value);
        widget->save(false);
    }
    if (instance) {
        (instance->*onInstance)(value);
        instance->save(false);
    }
}
}  // namespace

void WebBrowser::setFilterStatus(int status)
{
    writeToRecords<int>(m_widget, &qzWidget::setColorFilterStatus, m_instance, &qzObjectIns::setColorFilterStatus,
                        status);
}

void WebBrowser::setFilterColor(COLORREF color)
{
    writeToRecords<COLORREF>(m_widget, &qzWidget::setFilterColor, m_instance, &qzObjectIns::setFilterColor, color);
}

// Status and colour go to two records with a save each, so the four saves are put between one
// begin and one commit when there is a library. The key is applied last because it reads the
// status and colour back from the instance.
void WebBrowser::writeFilter(int status, COLORREF color)
{
    if (m_library)
        m_library->beginDatabase();
    setFilterStatus(status);
    setFilterColor(color);
    if (m_library)
        m_library->commitDatabase();
    applyColorKeyNow();
}

void WebBrowser::setCustom(COLORREF color)
{
    // Status 2 goes with a colour of the user's choice, 1 with the default colour in applyDefault,
    // and 0 in restore switches the filter off.
    writeFilter(2, color);
}

void WebBrowser::applyDefault()
{
    writeFilter(1, DefaultColor);
}

void WebBrowser::restore()
{
    // Nothing is written when the filter is already off. Otherwise just the status changes, and
    // the colour stays in the records.
    if (getStatus() == 0)
        return;
    setFilterStatus(0);
    applyColorKeyNow();
}

// The entry taken off is the last one added, so dialogs have to be removed in the reverse order of
// their adding. An empty list is left alone.
void WebBrowser::removeDialog()
{
    if (!m_dialogs.empty())
        m_dialogs.pop_back();
}

void WebBrowser::applyColorKey()
{
    applyColorKeyNow();
}

void WebBrowser::applyColorKeyNow()
{
    if (!m_hwnd)
        return;
    const LONG_PTR style = GetWindowLongPtrW(m_hwnd, GWL_EXSTYLE);
    // Only the instance counts here. Unlike in getStatus, the widget's setting does not stand in
    // for a missing one, and such a window gets no key.
    if (m_instance && m_instance->getColorFilterStatus() != 0) {
        // A window last drawn with UpdateLayeredWindow takes a colour key only once its layered style is
        // set anew; without that it would keep showing the frame it was given.
        if (style & WS_EX_LAYERED)
            SetWindowLongPtrW(m_hwnd, GWL_EXSTYLE, style & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
        // style still holds the value read at the start, so the other extended styles come through
        // both writes unchanged.
        SetWindowLongPtrW(m_hwnd, GWL_EXSTYLE, style | WS_EX_LAYERED);
        SetLayeredWindowAttributes(m_hwnd, keyColour(m_instance->getFilterColor()), 0, LWA_COLORKEY);
    } else if (style & WS_EX_LAYERED) {
        // Taking the layered style off drops the colour key with it. A window without that style
        // needs no write.
        SetWindowLongPtrW(m_hwnd, GWL_EXSTYLE, style & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    }
}
