#pragma once
// The host window of one widget page: a popup that embeds the system's web browser control, activates it
// over its client area and is its container. It offers the control the site, frame, storage and host UI
// interfaces, keeps the page in its box (only web addresses load), collects moves and size changes and
// saves them to the widget instance about a second later, and is the widget window that the handle bar,
// grips and colour dialogs act on.
//
// Lifetime: one reference count for all container interfaces and the event sink, 1 after construction.
// The owner ends the object with Destroy, which tears the control down and drops that reference; the
// object is deleted when the control has let go of its last one.
#include "tilehost/CLayeredWnd.h"
#include "tilehost/qzIColorFilter.h"
#include "tilehost/qzIWidgetMove.h"
#include "tilehost/qzIWidgetResize.h"
#include "tilehost/ComRefCount.h"

#include "share/AutoCleanComInterface.h"

#include <windows.h>
#include <commctrl.h>
#include <docobj.h>
#include <exdisp.h>
#include <mshtml.h>
#include <mshtmhst.h>
#include <servprov.h>

#include <map>
#include <string>
#include <vector>

class WebBrowserExt;
class qzIShowWidget;
class qzLibrary;
class qzObjectIns;
class qzWidget;

// What the scroll rules need of one page element.
struct ScrollBox
{
    long clientWidth = 0, scrollWidth = 0, offsetWidth = 0;
    long clientHeight = 0, scrollHeight = 0, offsetHeight = 0;

    bool scrollsHorizontally() const
    {
        return clientWidth != 0 && scrollWidth != clientWidth && clientWidth != offsetWidth;
    }
    bool scrollsVertically() const
    {
        return clientHeight != 0 && scrollHeight != clientHeight && clientHeight != offsetHeight;
    }
};

class WebBrowser : public CLayeredWnd,
                   public qzIWidgetResize,
                   public qzIWidgetMove,
                   public qzIColorFilter,
                   public IOleClientSite,
                   public IOleInPlaceSite,
                   public IOleInPlaceFrame,
                   public IStorage,
                   public IDocHostUIHandler,
                   public IServiceProvider,
                   public IHTMLOMWindowServices,
                   public IDocHostShowUI,
                   public IOleCommandTarget
{
public:
    static const DWORD HostInfoFlags = 0x4000E;
    // The documented identifier of IDocHostShowUI, which the toolchain's uuid library lacks.
    static const IID IidDocHostShowUI;
    // The caption of every box the window shows, a page's alerts included.
    static const wchar_t MessageCaption[];
    // What the user is told when the widget's record cannot be changed and the widget stays.
    static const wchar_t CloseRefusedText[];
    static const int SaveDelayMs = 1000;
    // The WINDOWPOS flag bit that the system sets on moves it makes itself; taken as a move.
    static const UINT SystemMoveFlag = 0x40000000;

    // The edit command for the keys held (held(vk) tells whether a virtual key is down).
    typedef bool (*KeyHeld)(int virtualKey);
    static OLECMDID keyToEditCommand(KeyHeld held);
    // The target of navigate: mode 0 and 1 the url, 2 "res://" + program file + "/" + url; other modes
    // give an empty text (and an empty target).
    static bool navigationTarget(const std::wstring& url, int mode, std::wstring& target);
    // Which of the two page elements describes the page's scrolling along one axis: 0 none, 1 the document
    // element, 2 the body.
    static int chooseScrollElement(const ScrollBox* document, const ScrollBox* body, bool horizontal);
    // The crop of a top-left grip drag: the window's new rectangle and the page's new scroll offsets. A
    // drag past the right or bottom edge stops one pixel before it; one past the page's left or top edge
    // grows the window only to that edge.
    struct Crop
    {
        RECT window;
        int scrollLeft;
        int scrollTop;
    };
    static Crop cropTopLeft(const RECT& window, int dx, int dy, int storedLeft, int storedTop);

    // One entry of this window's log source, with the line and a code.
    static void logEntry(int line, DWORD code, const wchar_t* text);

    WebBrowser();

    // Creation and end.
    bool createWindow(HWND parent, DWORD exStyle, DWORD style, const wchar_t* title, int x, int y, int width,
                      int height);
    int Destroy() override;
    // Whether Destroy has run (the object may live on while the control holds references).
    bool isDestroyed() const { return m_destroyed; }

    // The widget records shown (each setter takes a reference of its own; setWidget also titles the
    // window with the widget's name), the library for transactions and web-widget casts, and where the
    // current workstation is read (the widget window manager).
    void setWidget(qzWidget* widget);
    AutoCleanComInterface<qzWidget> getWidget() const;
    void setObjectIns(qzObjectIns* instance);
    AutoCleanComInterface<qzObjectIns> getObjectIns() const;
    void setObjectRects(const RECT& position, const RECT& clip);
    void setShowWidget(qzIShowWidget* shower) { m_shower = shower; }
    void setLibrary(qzLibrary* library) { m_library = library; }
    qzLibrary* getLibrary() const { return m_library; }

    // The control, when it is embedded.
    IWebBrowser2* getControl() const { return m_webBrowser; }
    HWND getControlWindow() const { return m_controlWindow; }
    IDispatch* getEventSink() { return &m_eventSink; }
    bool isSubclassed(HWND wnd) const { return m_subclasses.count(wnd) != 0; }
    size_t getSubclassCount() const { return m_subclasses.size(); }

    // Pending save state, as the timer sees it.
    bool isMoved() const { return m_moved; }
    bool isChanged() const { return m_changed; }
    void markChanged();
    void markMoved();

    // Window operations the widget kinds override.
    virtual LRESULT onIEServerMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT onBrowserChildMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
    // A new window of this class, made as the class makes its own: title "WebBrowser", a tool window at
    // (100, 100), 200 x 200; null when it cannot be made.
    virtual WebBrowser* createInstance();
    virtual void show(bool visible);
    virtual void resizeClient(int cx, int cy, bool clientSize);
    virtual AutoCleanComInterface<IHTMLElement2> getElementById(const wchar_t* id);
    virtual AutoCleanComInterface<IHTMLBodyElement> getBodyElement();
    virtual AutoCleanComInterface<IHTMLElement2> getBodyElement2();
    virtual void getScrollBarSizes(int& verticalBarWidth, int& horizontalBarHeight,
                                   IHTMLElement2* horizontal = nullptr, IHTMLElement2* vertical = nullptr);
    virtual AutoCleanComInterface<IHTMLDocument2> getDocument();
    virtual void getElementsByTagName(const wchar_t* tag, std::vector<IDispatch*>& out);
    virtual void getFrameWindows(std::vector<IHTMLWindow2*>& out);
    virtual void scrollBy(int dx, int dy, IHTMLElement2* element = nullptr);
    virtual void savePosition(bool notify);
    virtual void setDesktopNo(int workstation, bool save, bool notify);
    virtual int getDesktopNo();
    virtual void applyColorKey();
    virtual HRESULT navigate(const std::wstring& url, int mode);
    virtual HRESULT execEditCommand();
    // The event handlers: the Invoke arguments after the DISPID and the interface identifier.
    virtual HRESULT onDocumentComplete(LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*);
    virtual HRESULT onNavigateComplete(LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*);
    virtual HRESULT onNewWindow(LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*);
    virtual HRESULT onNavigateError(LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*);
    virtual HRESULT onDownloadBegin(LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*);
    virtual HRESULT onDownloadComplete(LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*);
    virtual HRESULT onBeforeNavigate(LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*);
    // The box of a page's alert or confirm; a seam for tests.
    virtual int showMessageBox(const wchar_t* text, const wchar_t* caption, UINT type);

    // The initial-position rule of a newly shown widget.
    bool getCentredPosition(int& x, int& y, bool clearOnce, const SIZE* size = nullptr);
    // The element's place: the window's top-left with the element's scroll size; false when not found.
    bool getElementRect(const std::string& utf8Id, RECT& out);
    bool getElementRect(const wchar_t* id, RECT& out);
    // Both scroll elements, each only when asked for (a null out).
    void findScrollElements(AutoCleanComInterface<IHTMLElement2>* horizontal,
                            AutoCleanComInterface<IHTMLElement2>* vertical);
    HRESULT translateAccelerator(MSG& message);
    bool SetIEServerWndProc(bool withChildren);
    void subclassChildren();

    // CBaseWnd
    LRESULT WndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnWindowPosChanged(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;
    void OnTimer(WPARAM wParam, LPARAM lParam) override;

    // qzIWidgetResize
    void storeScroll(bool store, int* size) override;
    void resizeTopLeft(int dx, int dy) override;
    void resizeBottomRight(int dx, int dy) override;

    // qzIWidgetMove
    std::string getCode() override;
    std::string getURL() override;
    HWND getWindow() override { return m_hwnd; }
    void getWindowRect(RECT& rect) override { rect = GetScreenRect(); }
    void beginMove() override { ++m_moveCount; }
    void endMove() override;
    bool isMoving() override { return m_moveCount > 0; }
    void close() override;
    void captureThumbnail() override {}

    // qzIColorFilter
    int getStatus() override;
    COLORREF getColor() override;
    void setCustom(COLORREF color) override;
    void applyDefault() override;
    void restore() override;
    void addDialog(wxWindow* dialog) override { m_dialogs.push_back(dialog); }
    void removeDialog() override;
    wxBitmap snapshot() override { return wxBitmap(); }
    wxWindow* getBridgeWindow() override { return GetBridgeWindow(); }
    size_t getDialogCount() const { return m_dialogs.size(); }

    // IUnknown, shared by every container interface.
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer** container) override;
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceSite
    STDMETHODIMP GetWindow(HWND* wnd) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow, IOleInPlaceFrame
    STDMETHODIMP GetBorder(LPRECT) override { return E_NOTIMPL; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return E_NOTIMPL; }

    // IStorage: the control is given a storage that keeps nothing.
    STDMETHODIMP CreateStream(const OLECHAR*, DWORD, DWORD, DWORD, IStream**) override { return E_NOTIMPL; }
    STDMETHODIMP OpenStream(const OLECHAR*, void*, DWORD, DWORD, IStream**) override { return E_NOTIMPL; }
    STDMETHODIMP CreateStorage(const OLECHAR*, DWORD, DWORD, DWORD, IStorage**) override { return E_NOTIMPL; }
    STDMETHODIMP OpenStorage(const OLECHAR*, IStorage*, DWORD, SNB, DWORD, IStorage**) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP CopyTo(DWORD, const IID*, SNB, IStorage*) override { return E_NOTIMPL; }
    STDMETHODIMP MoveElementTo(const OLECHAR*, IStorage*, const OLECHAR*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Commit(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Revert() override { return E_NOTIMPL; }
    STDMETHODIMP EnumElements(DWORD, void*, DWORD, IEnumSTATSTG**) override { return E_NOTIMPL; }
    STDMETHODIMP DestroyElement(const OLECHAR*) override { return E_NOTIMPL; }
    STDMETHODIMP RenameElement(const OLECHAR*, const OLECHAR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetElementTimes(const OLECHAR*, const FILETIME*, const FILETIME*, const FILETIME*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP SetClass(REFCLSID) override { return S_OK; }
    STDMETHODIMP SetStateBits(DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }

    // IDocHostUIHandler
    STDMETHODIMP ShowContextMenu(DWORD kind, POINT*, IUnknown*, IDispatch*) override;
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override;
    // The document host flags GetHostInfo answers; each kind of page has its own.
    virtual DWORD hostInfoFlags() const { return HostInfoFlags; }
    STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                        IOleInPlaceUIWindow*) override
    {
        return S_OK;
    }
    STDMETHODIMP HideUI() override { return S_OK; }
    STDMETHODIMP UpdateUI() override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
    STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD) override;
    STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget** replacement) override;
    STDMETHODIMP GetExternal(IDispatch** external) override;
    STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) override;
    STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** filtered) override;

    // IServiceProvider
    STDMETHODIMP QueryService(REFGUID service, REFIID riid, void** object) override;

    // IHTMLOMWindowServices: a page cannot move or size its widget window.
    STDMETHODIMP moveTo(LONG, LONG) override { return S_OK; }
    STDMETHODIMP moveBy(LONG, LONG) override { return S_OK; }
    STDMETHODIMP resizeTo(LONG, LONG) override { return S_OK; }
    STDMETHODIMP resizeBy(LONG, LONG) override { return S_OK; }

    // IDocHostShowUI
    STDMETHODIMP ShowMessage(HWND, LPOLESTR text, LPOLESTR caption, DWORD type, LPOLESTR, DWORD,
                             LRESULT* result) override;
    STDMETHODIMP ShowHelp(HWND, LPOLESTR, UINT, DWORD, POINT, IDispatch*) override { return S_FALSE; }

    // IOleCommandTarget: passed on to the control's own.
    STDMETHODIMP QueryStatus(const GUID* group, ULONG count, OLECMD commands[], OLECMDTEXT* text) override;
    STDMETHODIMP Exec(const GUID* group, DWORD id, DWORD option, VARIANT* in, VARIANT* out) override;

protected:
    ~WebBrowser() override;

    // Creates the control in the window, activates it and connects its events; a failure leaves the window
    // empty.
    virtual void embebWebControl();

    static LRESULT CALLBACK ieServerSubclassProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                 UINT_PTR id, DWORD_PTR data);
    static LRESULT CALLBACK childSubclassProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR id, DWORD_PTR data);
    void setFilterStatus(int status);
    void setFilterColor(COLORREF color);
    // Status and colour in one transaction, then the colour key.
    void writeFilter(int status, COLORREF color);
    // The base colour key, never held back by an override.
    void applyColorKeyNow();
    int getCurrentDesktopNo() const;

private:
    class EventSinkDispatch : public IDispatch
    {
    public:
        explicit EventSinkDispatch(WebBrowser& owner) : m_owner(owner) {}
        STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
        STDMETHODIMP_(ULONG) AddRef() override { return m_owner.AddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return m_owner.Release(); }
        STDMETHODIMP GetTypeInfoCount(UINT* count) override;
        STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
        STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
        STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* exception, UINT* argumentError) override;

    private:
        WebBrowser& m_owner;
    };

    HRESULT dispatchEvent(DISPID id, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                          EXCEPINFO* exception, UINT* argumentError);
    void AdviseWBEventSink();
    void unadviseWBEventSink();
    void closeControl();
    void releaseControl();
    void destroyDialogs();
    HWND findIEServerWindow() const;
    static BOOL CALLBACK subclassChildCallback(HWND wnd, LPARAM self);
    void subclassChild(HWND wnd);
    // Keyboard messages go to the control first; true when it consumed the message.
    bool offerKey(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT keyboardOrDefault(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
    void removeSubclass(HWND wnd);
    void removeAllSubclasses();
    bool readScrollBox(IHTMLElement2* element, ScrollBox& box);
    void storeScrollOf(IHTMLElement2* horizontal, IHTMLElement2* vertical);

    EventSinkDispatch m_eventSink;
    AutoCleanComInterface<qzWidget> m_widget;
    AutoCleanComInterface<qzObjectIns> m_instance;
    bool m_moved = false;
    bool m_changed = false;
    int m_tickCount = 0;
    bool m_oleInitialised = false;
    int m_scrollWidth = 0, m_scrollHeight = 0, m_scrollLeft = 0, m_scrollTop = 0;
    friend class ComRefCount; // deletes the object at its last Release
    ComRefCount m_refs;
    AutoCleanComInterface<IDispatch> m_dispatch;
    AutoCleanComInterface<IOleObject> m_oleObject;
    AutoCleanComInterface<IWebBrowser2> m_webBrowser;
    AutoCleanComInterface<IOleCommandTarget> m_commandTarget;
    DWORD m_adviseCookie = 0;
    AutoCleanComInterface<IConnectionPoint> m_connectionPoint;
    AutoCleanComInterface<IOleInPlaceObject> m_inPlaceObject;
    HWND m_controlWindow = nullptr;
    AutoCleanComInterface<WebBrowserExt> m_external;
    std::map<HWND, SUBCLASSPROC> m_subclasses;
    int m_moveCount = 0;
    std::vector<wxWindow*> m_dialogs;

    qzIShowWidget* m_shower = nullptr;
    qzLibrary* m_library = nullptr;
    bool m_destroyed = false;
    bool m_saving = false;
};
