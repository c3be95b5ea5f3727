#pragma once
// The widget window: a browser window made into a desktop widget. It carries the class name other
// programs know widget windows by, a loading overlay until the page is ready, the rules by which the mouse
// moves the widget or reaches the page, the handle bar and resize grips and when they show, page panning
// and the thumbnail entry points. The embed-code and web-page kinds derive from it.
#include "tilehost/WebBrowser.h"

#include <string>

namespace Gdiplus {
class Bitmap;
}
class CEmbedWebWidgetHandle;
class CEmbedWebWidgetSizeBtn;
class wxBitmap;

class qzWidgetBrowser : public WebBrowser
{
public:
    static const wchar_t ClassName[];
    // The page is shown after this much overlay animation even if it never said it was ready.
    static const DWORD LoadingLimitMs = 7000;
    static const DWORD FrameIntervalMs = 300;
    // Ticks of the 100 ms timer with the mouse outside before the bar hides.
    static const int HideTicks = 20;
    // The script-error command of the document host's command group.
    static const GUID CgidDocHostCommandHandler;

    enum LoadState
    {
        NothingLoaded = 0,
        Loading = 1,
        PageShown = 2
    };

    qzWidgetBrowser();

    bool create(HWND parent, DWORD exStyle, DWORD style, const wchar_t* title, int x, int y, int width,
                int height, bool withGrips);
    int Destroy() override;

    int getLoadState() const { return m_loadState; }
    void setLoadState(int state);
    bool isPageShown() const { return m_pageShown; }
    // Load state 2 or the overlay has ended.
    bool isLoaded() const { return m_loadState == PageShown || m_pageShown; }
    bool isNavigationFailed() const { return m_navigationFailed; }
    void setNavigationFailed(bool failed) { m_navigationFailed = failed; }
    bool isInteractive() const { return m_interactive; }
    // The overlay frame on screen, 1 to 3.
    int getShownFrame() const { return m_shownFrame + 1; }
    DWORD getAnimationTime() const { return m_animationMs; }
    CEmbedWebWidgetHandle* getHandle() const { return m_handle; }
    CEmbedWebWidgetSizeBtn* getTopLeftGrip() const { return m_topLeftGrip; }
    CEmbedWebWidgetSizeBtn* getBottomRightGrip() const { return m_bottomRightGrip; }

    virtual void getCaptureRects(bool wholePage, RECT& capture, RECT& bounds);
    virtual bool isPanning() const { return m_panning; }
    virtual void beginPanning();
    virtual void endPanning();
    virtual LRESULT onPanningMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
    virtual Gdiplus::Bitmap* makeLoadingFrame(Gdiplus::Bitmap* frame);
    virtual void drawLoadingImage(Gdiplus::Bitmap* frame, Gdiplus::Bitmap* image);
    virtual void showPage();
    virtual void sizeToContent() {}
    virtual void showHandle(bool show);
    virtual bool isHandleShown() const;

    // Thumbnails: a new file for the widget (when it wants one), or a picture of the page.
    bool updateThumbnail(bool force, bool fallback);
    bool saveThumbnail(std::wstring* name, bool wholePage, bool fallback, wxBitmap* bitmap);

    // WebBrowser
    void applyColorKey() override;
    HRESULT onDocumentComplete(LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    HRESULT onNavigateError(LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    LRESULT onIEServerMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT onBrowserChildMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    STDMETHODIMP Exec(const GUID* group, DWORD id, DWORD option, VARIANT* in, VARIANT* out) override;
    void captureThumbnail() override;
    wxBitmap snapshot() override;

    // CBaseWnd
    LRESULT WndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnNcActivate(WPARAM wParam, LPARAM lParam) override;
    void OnWindowPosChanged(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(WPARAM wParam, LPARAM lParam) override;

protected:
    ~qzWidgetBrowser() override;
    // Whether an event is about this window's own control (not a frame inside its page).
    bool isOwnControl(DISPPARAMS* params);
    // The page's document, for drawing; the failure logged.
    virtual HRESULT pageDocument(AutoCleanComInterface<IUnknown>& document);
    virtual HRESULT drawDocument(IUnknown* document, HDC dc, const RECT& bounds);
    // The folder thumbnails go to: the widget's, else share's.
    std::wstring thumbnailFolder();
    // The clock of the overlay animation.
    virtual DWORD tickNow() const { return GetTickCount(); }
    Gdiplus::Bitmap* GetBackgroundPicture() const override;
    // The widget, its bar and its grips: where the mouse keeps the bar up.
    RECT getActiveArea() const;
    bool isCursorOutside();

private:
    // The page drawn into a 24-bit picture of the capture size; null when it did not draw.
    Gdiplus::Bitmap* renderPage(IUnknown* document, const RECT& capture, const RECT& bounds);
    // A new file name of the folder, taken by creating the file empty; empty when none could be had.
    std::wstring reserveThumbnailName(const std::wstring& folder);
    LRESULT pageMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam, bool ieServer);
    void finishMove();
    void activateIfFocused();
    void loadLoadingFrames();
    void freeLoadingFrames();
    void animateLoading();
    void checkHandle();
    void showGrips(bool show);
    // Both grips to the widget's corners (only those shown, when asked).
    void placeGrips(bool visibleOnly);

    bool m_navigationFailed = false;
    bool m_pageShown = false;
    int m_hideCountdown = -1;
    int m_loadState = NothingLoaded;
    CEmbedWebWidgetHandle* m_handle = nullptr;
    CEmbedWebWidgetSizeBtn* m_topLeftGrip = nullptr;
    CEmbedWebWidgetSizeBtn* m_bottomRightGrip = nullptr;
    Gdiplus::Bitmap* m_frames[3] = {nullptr, nullptr, nullptr};
    int m_frameCounter = 0;
    int m_shownFrame = 0;
    DWORD m_lastFrameTick;
    DWORD m_animationMs = 0;
    bool m_clickPending = false;
    bool m_interactive = false;
    bool m_moving = false;
    bool m_movedWhileMoving = false;
    bool m_panning = false;
    HCURSOR m_cursorBeforePanning = nullptr;
    bool m_panDragging = false;
    POINT m_lastPanPoint = {0, 0};
};
