#pragma once
// An embed-code widget: the code the user pasted (an iframe, an embed, a script) wrapped in a small page
// of the host's own, loaded from memory into the browser control, and the window fitted to what the code
// draws.
#include "tilehost/ThumbnailRetry.h"
#include "tilehost/qzWidgetBrowser.h"

#include <string>

struct IStream;

class qzEmbedWidgetBrowser : public qzWidgetBrowser
{
public:
    static const wchar_t ClassName[];
    // With the local-machine access check: the page is someone else's code in a page the host wrote.
    static const DWORD EmbedHostInfoFlags = 0x185002E;
    static const DWORD FirstThumbnailMs = 5000;

    qzEmbedWidgetBrowser();

    bool create(HWND parent, DWORD exStyle, DWORD style, const wchar_t* title, int x, int y, int width, int height);

    virtual void setEmbedCode(const std::string& code);
    virtual void loadContent();
    virtual void loadPage();

    const std::string& getEmbedCode() const { return m_code; }
    int getIframeFlag() const { return m_iframe; }
    const ThumbnailRetry& getThumbnailRetry() const { return m_retry; }

    // 1 when the code holds "iframe" in any case.
    static int containsIframe(const std::string& code);
    // The generated page: the template head, the code as it stands, the template tail.
    static std::string pageText(const std::string& code);
    // The page text and one zero byte in a stream that frees its memory; null on failure.
    static IStream* buildPageStream(const std::string& code);
    // "#RRGGBB" of a colour.
    static std::wstring htmlColour(COLORREF colour);

    WebBrowser* createInstance() override;
    void getScrollBarSizes(int& verticalBarWidth, int& horizontalBarHeight, IHTMLElement2* horizontal = nullptr,
                           IHTMLElement2* vertical = nullptr) override;
    HRESULT onDocumentComplete(LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    HRESULT onNavigateError(LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    void OnTimer(WPARAM wParam, LPARAM lParam) override;
    void showPage() override;
    void sizeToContent() override;
    void resizeTopLeft(int, int) override {}
    void resizeBottomRight(int, int) override {}
    void setCustom(COLORREF color) override;
    void applyDefault() override;
    void restore() override;
    STDMETHODIMP ShowContextMenu(DWORD kind, POINT*, IUnknown*, IDispatch*) override;
    DWORD hostInfoFlags() const override { return EmbedHostInfoFlags; }

protected:
    // The page's iframes' furthest right and bottom edges; zero when there are none.
    virtual SIZE iframeExtent();
    void setBodyColour(const wchar_t* colour);

private:
    std::string m_code;
    ThumbnailRetry m_retry{FirstThumbnailMs};
    int m_iframe = 0;
};
