#pragma once
// A web-page widget: a part of an ordinary page, loaded from its address. The window shows the stored
// rectangle of the page (size and scroll offsets kept with the instance); the grips crop or grow it.
// While the bar is hidden the window trims its scroll bars off; with the bar shown they are back.
#include "tilehost/ThumbnailRetry.h"
#include "tilehost/qzWidgetBrowser.h"

#include <string>

class qzWebWidget;

class qzWebWidgetBrowser : public qzWidgetBrowser
{
public:
    static const wchar_t ClassName[];
    static const DWORD WebHostInfoFlags = 0x18500A6;
    static const DWORD FirstThumbnailMs = 1500;
    static const DWORD ScrollCheckMs = 1000;
    // The restore markers once the stored offsets were applied or new ones stored.
    static const int NoRestoreGuard = -1000;

    qzWebWidgetBrowser();

    bool create(HWND parent, DWORD exStyle, DWORD style, const wchar_t* title, int x, int y, int width, int height);
    // The address (UTF-8, as the record keeps it) is navigated and kept.
    void setURL(const std::string& address);
    const std::wstring& getAddress() const { return m_url; }
    // The shown widget as a web widget; no reference of its own.
    void setWebWidget(qzWebWidget* widget) { m_webWidget = widget; }
    void applyTrim(bool handleShown);
    bool isTrimmed() const { return m_trimmed; }
    const ThumbnailRetry& getThumbnailRetry() const { return m_retry; }

    WebBrowser* createInstance() override;
    void getScrollBarSizes(int& verticalBarWidth, int& horizontalBarHeight, IHTMLElement2* horizontal = nullptr,
                           IHTMLElement2* vertical = nullptr) override;
    HRESULT onDocumentComplete(LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    void savePosition(bool notify) override;
    LRESULT WndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT onIEServerMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT onBrowserChildMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(WPARAM wParam, LPARAM lParam) override;
    void getCaptureRects(bool wholePage, RECT& capture, RECT& bounds) override;
    void showHandle(bool show) override;
    void showPage() override;
    void sizeToContent() override;
    void resizeTopLeft(int dx, int dy) override;
    void resizeBottomRight(int dx, int dy) override;
    DWORD hostInfoFlags() const override { return WebHostInfoFlags; }

protected:
    // Whether the Ctrl key is held now.
    virtual bool isControlHeld() const { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

private:
    // The page's client size (the scrolling elements' client width and height).
    SIZE pageClientSize();
    bool panningWanted() const;
    // The message for panning when it is wanted; false when it goes on as usual.
    bool panningMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void copyViewToWidget();
    // Stores the page's offsets when they changed and no restore guards them; true when stored.
    bool trackScroll();

    std::wstring m_url;
    qzWebWidget* m_webWidget = nullptr;
    ThumbnailRetry m_retry{FirstThumbnailMs};
    DWORD m_lastScrollCheck;
    int m_restoreX = 0;
    int m_restoreY = 0;
    bool m_trimmed = false;
    RECT m_full = {0, 0, 0, 0};
};
