/*
 * Wraps pasted embed code in a small HTML page, loads it from memory into the browser control and
 * fits the window to what it draws. setEmbedCode navigates to about:blank, and the
 * document-complete events that follow drive loadContent through its load states: write the page,
 * measure it, then measure again on later completions. Once the page is shown without a navigation
 * error, the retry object is armed and OnTimer attempts thumbnails. The colour filter also sets
 * the page body's background colour.
 */
#include "tilehost/qzEmbedWidgetBrowser.h"

#include "tilehost/BrowserEventArgs.h"
#include "tilehost/HostText.h"

#include "share/qzObjectIns.h"
#include "share/qzWidget.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>

namespace {
// The div's id is the one sizeToContent looks up, so the two must change together. kPageTail
// closes the elements left open here.
const char kPageHead[] =
    "<html>\n<head>\n<title>OrvoMura Widget</title>\n<style type=\"text/css\">\nbody\n{\n"
    "\tbackground-color:transparent;\n\tpadding:0px;\n\tmargin:0px;\n}\n\n#UseraWidget\n{\n"
    "\theight:0px;\n\twidth:0px;\n\toverflow: visible;\n}\n</style>\n</head>\n<body>\n"
    "<div id=\"UserWidget\" style=\"height:0px;width:0px;overflow:visible;\">\n";
const char kPageTail[] = "\n</div>\n</body>\n</html>";
const UINT kPlaceFlags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;
}  // namespace

const wchar_t qzEmbedWidgetBrowser::ClassName[] = L"\u6F84\u5C7F Widget Browser - Embed Code";

qzEmbedWidgetBrowser::qzEmbedWidgetBrowser()
{
    SetClassName(ClassName);
}

bool qzEmbedWidgetBrowser::create(HWND parent, DWORD exStyle, DWORD style, const wchar_t* title, int x, int y,
                                  int width, int height)
{
    return qzWidgetBrowser::create(parent, exStyle, style, title, x, y, width, height, false);
}

WebBrowser* qzEmbedWidgetBrowser::createInstance()
{
    auto* made = new qzEmbedWidgetBrowser();
    if (made->create(nullptr, WS_EX_LAYERED | WS_EX_TOOLWINDOW, WS_POPUP, L"EmbedWidgetBrowser", 0, 0, 200, 200))
        return made;
    made->Destroy();
    return nullptr;
}

// A plain substring search on lowered text: "IFrame" gives 1, even inside a script.
// onDocumentComplete uses the result to decide whether completions of inner frames count.
int qzEmbedWidgetBrowser::containsIframe(const std::string& code)
{
    std::wstring wide = utf8ToWide(code);
    std::transform(wide.begin(), wide.end(), wide.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return wide.find(L"iframe") != std::wstring::npos ? 1 : 0;
}

std::string qzEmbedWidgetBrowser::pageText(const std::string& code)
{
    return kPageHead + code + kPageTail;
}

IStream* qzEmbedWidgetBrowser::buildPageStream(const std::string& code)
{
    const std::string text = pageText(code);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    if (!block)
        return nullptr;
    if (void* bytes = GlobalLock(block)) {
        memcpy(bytes, text.data(), text.size());
        static_cast<char*>(bytes)[text.size()] = '\0';
        GlobalUnlock(block);
    }
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, which frees it on its last Release. When no stream was
    // made, the block must be freed here.
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream)) || !stream) {
        GlobalFree(block);
        return nullptr;
    }
    return stream;
}

std::wstring qzEmbedWidgetBrowser::htmlColour(COLORREF colour)
{
    // A hash, six digits and the closing zero fill the eight characters exactly. COLORREF keeps
    // red in its low byte, so 0x474B49 becomes "#494B47".
    wchar_t text[8];
    swprintf(text, 8, L"#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

void qzEmbedWidgetBrowser::setEmbedCode(const std::string& code)
{
    // Code and flag are stored before navigating, because loadPage and onDocumentComplete read
    // them once the blank page completes.
    m_code = code;
    m_iframe = containsIframe(code);
    navigate(L"about:blank", 1);
}

void qzEmbedWidgetBrowser::loadPage()
{
    IWebBrowser2* browser = getControl();
    if (!browser)
        return;
    AutoCleanComInterface<IDispatch> document;
    if (FAILED(browser->get_Document(reinterpret_cast<IDispatch**>(&document))) || !document)
        return;
    AutoCleanComInterface<IPersistStreamInit> persist;
    if (FAILED(document->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist))) || !persist)
        return;
    if (FAILED(persist->InitNew()))
        return;
    if (IStream* stream = buildPageStream(m_code)) {
        persist->Load(stream);
        stream->Release();
    }
}

void qzEmbedWidgetBrowser::loadContent()
{
    switch (getLoadState()) {
    case NothingLoaded:
        loadPage();
        setLoadState(Loading);
        setNavigationFailed(false);
        break;
    case Loading:
        setLoadState(PageShown);
        sizeToContent();
        break;
    case PageShown:
        sizeToContent();
        break;
    default:
        break;
    }
}

// With an iframe in the code, the blank page's completion writes the real page and sets Loading,
// the frame's completion sets PageShown and fits the window, and the control's own completion fits
// it again. Without an iframe only the control's own completions count, so other objects in the
// page move nothing on.
HRESULT qzEmbedWidgetBrowser::onDocumentComplete(LCID l, WORD f, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a)
{
    if (eventObjectIdentity(p)) {
        if (isOwnControl(p))
            loadContent();
        else if (m_iframe == 1 && getLoadState() != NothingLoaded)
            loadContent();
    }
    if (getLoadState() == PageShown && !isNavigationFailed())
        m_retry.arm(GetTickCount());
    return qzWidgetBrowser::onDocumentComplete(l, f, p, r, e, a);
}

HRESULT qzEmbedWidgetBrowser::onNavigateError(LCID l, WORD f, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a)
{
    // Only errors while the page is loading count. The flag keeps onDocumentComplete from arming
    // the thumbnail retry.
    if (getLoadState() == Loading)
        setNavigationFailed(true);
    return qzWidgetBrowser::onNavigateError(l, f, p, r, e, a);
}

SIZE qzEmbedWidgetBrowser::iframeExtent()
{
    std::vector<IDispatch*> frames;
    getElementsByTagName(L"iframe", frames);
    SIZE extent{0, 0};
    for (IDispatch* item : frames) {
        AutoCleanComInterface<IHTMLElement> element;
        if (item && SUCCEEDED(item->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(&element))) && element) {
            long left = 0, top = 0, width = 0, height = 0;
            element->get_offsetLeft(&left);
            element->get_offsetTop(&top);
            element->get_offsetWidth(&width);
            element->get_offsetHeight(&height);
            // Keeps the furthest edges, not a sum: frames ending at 300 by 200 and at 410 by 150
            // give an extent of 410 by 200.
            extent.cx = std::max(extent.cx, left + width);
            extent.cy = std::max(extent.cy, top + height);
        }
        if (item)
            item->Release();
    }
    return extent;
}

void qzEmbedWidgetBrowser::sizeToContent()
{
    RECT content{};
    int width = 0, height = 0;
    if (getElementRect(L"UserWidget", content)) {
        width = content.right - content.left;
        height = content.bottom - content.top;
    }
    AutoCleanComInterface<qzWidget> widget = getWidget();
    // One zero dimension makes the whole measurement unusable, so both are replaced together: a
    // measured 300 by 0 with a stored 320 by 240 becomes 320 by 240.
    if ((width == 0 || height == 0) && widget && widget->getWidth() != 0 && widget->getHeight() != 0) {
        width = widget->getWidth();
        height = widget->getHeight();
    }
    if (width == 0 || height == 0) {
        const SIZE frames = iframeExtent();
        width = frames.cx;
        height = frames.cy;
        if (width == 0 || height == 0)
            return;
    }
    resizeClient(width, height, true);
    const RECT rect{0, 0, width, height};
    setObjectRects(rect, rect);
    if (AutoCleanComInterface<qzObjectIns> instance = getObjectIns()) {
        // This runs again on later completions, so the instance is marked changed only when a
        // dimension really differs.
        if (instance->getWidth() != width) {
            instance->setWidth(width);
            markChanged();
        }
        if (instance->getHeight() != height) {
            instance->setHeight(height);
            markChanged();
        }
    }
    int x = 0, y = 0;
    const SIZE size{width, height};
    if (getCentredPosition(x, y, true, &size))
        SetWindowPos(m_hwnd, nullptr, x, y, 0, 0, kPlaceFlags);
}

void qzEmbedWidgetBrowser::setBodyColour(const wchar_t* colour)
{
    AutoCleanComInterface<IHTMLBodyElement> body = getBodyElement();
    if (!body)
        return;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(colour);
    body->put_bgColor(value);
    // Frees the string allocated above; put_bgColor does not take it over.
    VariantClear(&value);
}

void qzEmbedWidgetBrowser::showPage()
{
    qzWidgetBrowser::showPage();
    AutoCleanComInterface<qzObjectIns> instance = getObjectIns();
    if (instance && instance->getColorFilterStatus() != 0)
        setBodyColour(htmlColour(instance->getFilterColor()).c_str());
    sizeToContent();
}

void qzEmbedWidgetBrowser::setCustom(COLORREF color)
{
    qzWidgetBrowser::setCustom(color);
    setBodyColour(htmlColour(color).c_str());
}

void qzEmbedWidgetBrowser::applyDefault()
{
    qzWidgetBrowser::applyDefault();
    // The same text htmlColour gives for qzIColorFilter::DefaultColor, so the two must change
    // together.
    setBodyColour(L"#494B47");
}

void qzEmbedWidgetBrowser::restore()
{
    setBodyColour(L"transparent");
    qzWidgetBrowser::restore();
}

void qzEmbedWidgetBrowser::OnTimer(WPARAM wParam, LPARAM lParam)
{
    // The outcome goes back to m_retry, which decides when the next attempt is due. The base
    // handler still gets every timer.
    if (wParam == TimerId && m_retry.isDue(GetTickCount()))
        m_retry.attempted(updateThumbnail(false, false), GetTickCount());
    qzWidgetBrowser::OnTimer(wParam, lParam);
}

void qzEmbedWidgetBrowser::getScrollBarSizes(int& verticalBarWidth, int& horizontalBarHeight, IHTMLElement2*,
                                             IHTMLElement2*)
{
    verticalBarWidth = 0;
    horizontalBarHeight = 0;
}

// S_OK tells the browser control that the host has dealt with the menu, so it does not show its
// own.
STDMETHODIMP qzEmbedWidgetBrowser::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*)
{
    return S_OK;  // never a menu in an embed widget
}
