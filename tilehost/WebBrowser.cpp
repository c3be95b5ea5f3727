// Creation, embedding and tear-down of the browser control, the reference count and the container
// interfaces the control calls.
#include "tilehost/WebBrowser.h"

#include "tilehost/ComGuard.h"
#include "tilehost/HostMessageBox.h"
#include "tilehost/InternetZoneSecurityManager.h"
#include "tilehost/WebBrowserExt.h"

#include "share/CErrLog.h"
#include "share/Utf8StringRet.h"
#include "share/qzObjectIns.h"
#include "share/qzWidget.h"

#include <wx/window.h>

namespace {
const wchar_t kSource[] = L".\\webBrowser";

void logCode(int line, DWORD code, const wchar_t* text)
{
    WebBrowser::logEntry(line, code, text);
}

// Asks from for the interface riid and hands the pointer to holder, along with the reference
// QueryInterface added. A null from counts as E_NOINTERFACE, and so does a success without a
// pointer, so last holds a failure code whenever the result is false; holder is then left as it
// was.
template <class T>
bool queryInto(IUnknown* from, REFIID riid, AutoCleanComInterface<T>& holder, HRESULT& last)
{
    T* found = nullptr;
    last = from ? from->QueryInterface(riid, reinterpret_cast<void**>(&found)) : E_NOINTERFACE;
    if (FAILED(last) || !found) {
        if (SUCCEEDED(last))
            last = E_NOINTERFACE;
        return false;
    }
    holder.attach(found);
    return true;
}

// A VT_I4 value owns no memory, so callers need not clear it.
VARIANT indexVariant(long index)
{
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = index;
    return value;
}
}  // namespace

const wchar_t WebBrowser::MessageCaption[] = L"澄屿桌面";
const IID WebBrowser::IidDocHostShowUI = {0xC4D244B0, 0xD43E, 0x11CF, {0x89, 0x3B, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x1A}};

void WebBrowser::logEntry(int line, DWORD code, const wchar_t* text)
{
    CErrLog::Write(kSource, line, code, text);
}

WebBrowser::WebBrowser() : m_eventSink(*this)
{
    SetClassName(L"澄屿Web Browser");
    // With no class brush the system does not erase the background itself.
    m_windowClass.hbrBackground = nullptr;
    // The page gets references of its own to this object through GetExternal, so it can outlive
    // the window; that is why Destroy and the destructor call clearWindow on it.
    m_external.attach(new WebBrowserExt(this));
}

WebBrowser::~WebBrowser()
{
    // Reached by the last Release; Destroy has normally run.
    if (m_external)
        m_external->clearWindow();
}

// A true result vouches for the window only. embebWebControl returns nothing, so whether the
// control is there shows in getControl.
bool WebBrowser::createWindow(HWND parent, DWORD exStyle, DWORD style, const wchar_t* title, int x, int y,
                              int width, int height)
{
    const HRESULT ole = OleInitialize(nullptr);
    // S_FALSE means OLE was already initialised on this thread. It still has to be balanced by an
    // OleUninitialize, which Destroy makes when m_oleInitialised is set.
    if (ole != S_OK && ole != S_FALSE)
        return false;
    m_oleInitialised = true;
    if (!RegisterWindowClass())
        return false;
    // Turns origin and size into edges: createInstance's 100, 100, 200, 200 becomes left 100, top
    // 100, right 300, bottom 300.
    RECT rect{x, y, x + width, y + height};
    if (!CreateHidden(parent, title, exStyle, style, rect)) {
        logCode(__LINE__, GetLastError(), L"CreateWindowEx");
        return false;
    }
    applyColorKey();
    embebWebControl();
    return true;
}

void WebBrowser::embebWebControl()
{
    // Set before OleCreate, so that it is in place when the control comes to life. A failure is
    // logged and the embedding goes on.
    if (!InternetZoneSecurityManager::lockDownLocalMachine())
        logCode(__LINE__, 0, L"The local-machine lockdown could not be set");
    IOleObject* created = nullptr;
    // This window serves as both site and storage, so the control may call back into these
    // interfaces before OleCreate returns.
    HRESULT last = OleCreate(CLSID_WebBrowser, IID_IOleObject, OLERENDER_DRAW, nullptr,
                             static_cast<IOleClientSite*>(this), static_cast<IStorage*>(this),
                             reinterpret_cast<void**>(&created));
    if (FAILED(last) || !created)
        return;
    m_oleObject.attach(created);
    m_oleObject->SetHostNames(L"Web Host", L"Web View");
    OleSetContainedObject(m_oleObject, TRUE);
    m_oleObject->SetClientSite(static_cast<IOleClientSite*>(this));

    bool failed = false;
    RECT client = GetClientArea();
    // In-place activation needs a parent window, which is why createWindow makes m_hwnd before it
    // calls this method.
    last = m_oleObject->DoVerb(OLEIVERB_SHOW, nullptr, static_cast<IOleClientSite*>(this), 0, m_hwnd, &client);
    failed = FAILED(last);
    if (!failed)
        failed = !queryInto(m_oleObject.get(), IID_IWebBrowser2, m_webBrowser, last);
    if (!queryInto(m_oleObject.get(), IID_IDispatch, m_dispatch, last))
        failed = true;
    // m_webBrowser stays empty when the activation failed, because its query is then skipped. No
    // events are connected in that case and the remaining interfaces are not asked for.
    if (m_webBrowser) {
        AdviseWBEventSink();
        if (!queryInto(m_oleObject.get(), IID_IOleInPlaceObject, m_inPlaceObject, last))
            failed = true;
        if (!queryInto(m_oleObject.get(), IID_IOleCommandTarget, m_commandTarget, last))
            failed = true;
        AutoCleanComInterface<IOleWindow> window;
        if (queryInto(m_oleObject.get(), IID_IOleWindow, window, last))
            window->GetWindow(&m_controlWindow);
        else
            failed = true;
    }
    // One failed step is enough to skip the subclassing here. Interfaces already obtained stay
    // held until Destroy releases them.
    if (failed) {
        logCode(__LINE__, static_cast<DWORD>(last), L"WebBrowser::embebWebControl");
        return;
    }
    SetIEServerWndProc(true);
}

// Connects m_eventSink to the browser's DWebBrowserEvents2 events. Both the connection point and
// the cookie are kept, since Unadvise needs them. A failure is logged and leaves the control
// running without events.
void WebBrowser::AdviseWBEventSink()
{
    AutoCleanComInterface<IConnectionPointContainer> container;
    HRESULT result = E_NOINTERFACE;
    if (!queryInto(m_webBrowser.get(), IID_IConnectionPointContainer, container, result)) {
        logCode(__LINE__, static_cast<DWORD>(result), L"WebBrowser::AdviseWBEventSink");
        return;
    }
    IConnectionPoint* point = nullptr;
    result = container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point);
    if (FAILED(result) || !point) {
        logCode(__LINE__, static_cast<DWORD>(result), L"WebBrowser::AdviseWBEventSink");
        return;
    }
    m_connectionPoint.attach(point);
    // The sink forwards AddRef and Release to this object, so the connection's reference keeps the
    // whole window object alive until unadviseWBEventSink gives it back.
    result = m_connectionPoint->Advise(&m_eventSink, &m_adviseCookie);
    if (FAILED(result)) {
        // Zero stands for "not connected" and is what unadviseWBEventSink tests.
        m_adviseCookie = 0;
        logCode(__LINE__, static_cast<DWORD>(result), L"WebBrowser::AdviseWBEventSink");
    }
}

void WebBrowser::unadviseWBEventSink()
{
    if (m_connectionPoint && m_adviseCookie != 0) {
        m_connectionPoint->Unadvise(m_adviseCookie);
        // Clearing the cookie makes a second call do nothing.
        m_adviseCookie = 0;
    }
}

// Ends the control while its interfaces are still held; releaseControl drops the remaining
// pointers once the window is gone. Each step is skipped when its pointer is empty, so a
// half-finished embedding can be closed too.
void WebBrowser::closeControl()
{
    // Events go first, so that closing the control no longer reaches this window's event handlers.
    unadviseWBEventSink();
    // The control lets go of this site before anything it may still call is released.
    if (m_inPlaceObject)
        m_inPlaceObject->InPlaceDeactivate();
    if (m_webBrowser) {
        m_webBrowser->Quit();
        m_webBrowser.reset();
    }
    if (m_oleObject) {
        m_oleObject->Close(OLECLOSE_NOSAVE);
        // Taking the site away makes the control drop the reference it holds on this container.
        m_oleObject->SetClientSite(nullptr);
        m_oleObject.reset();
    }
}

// Drops the pointers closeControl left and forgets the control's window. Destroy must call it
// before OleUninitialize, because no interface may be released after OLE has shut down.
void WebBrowser::releaseControl()
{
    m_dispatch.reset();
    m_oleObject.reset();
    m_webBrowser.reset();
    m_commandTarget.reset();
    m_connectionPoint.reset();
    m_inPlaceObject.reset();
    m_controlWindow = nullptr;
}

void WebBrowser::destroyDialogs()
{
    // A dialog's own end may call removeDialog: walk a copy.
    std::vector<wxWindow*> dialogs;
    dialogs.swap(m_dialogs);
    for (wxWindow* dialog : dialogs) {
        if (dialog)
            dialog->Destroy();
    }
}

// Takes things down from the outside in: dialogs that act on this window, the script object, the
// control, the window, the remaining pointers, then OLE. Returns 1 for the call that did the work
// and 0 for later ones.
int WebBrowser::Destroy()
{
    if (m_destroyed)
        return 0;
    // Set before any of the work, so that a call arriving in the middle of the teardown returns at
    // once.
    m_destroyed = true;
    // The object must outlive this call even when the control drops its references on the way.
    AddRef();
    destroyDialogs();
    if (m_external)
        m_external->clearWindow();
    closeControl();
    // IsWindow skips a handle whose window has already gone.
    if (m_hwnd && IsWindow(m_hwnd))
        DestroyWindow(m_hwnd);
    releaseControl();
    m_external.reset();
    // False when createWindow never got past OleInitialize, so the two calls stay balanced on that
    // path as well.
    if (m_oleInitialised) {
        OleUninitialize();
        m_oleInitialised = false;
    }
    // With no outside references left, the count goes from 1 to 2 at AddRef, back to 1 here and to
    // 0 on the next line, which deletes the object. No member may be touched after that.
    Release();  // the owner's reference
    Release();
    return 1;
}

void WebBrowser::setWidget(qzWidget* widget)
{
    m_widget.attach(widget, true);
    // A null widget clears the record but leaves the old title. Before createWindow there is no
    // window to title, so a name set that early is not shown by this call.
    if (widget && m_hwnd)
        SetWindowTextW(m_hwnd, convertUtf8ToWstring(widget->getName().str()).c_str());
}

AutoCleanComInterface<qzWidget> WebBrowser::getWidget() const
{
    return m_widget;
}

void WebBrowser::setObjectIns(qzObjectIns* instance)
{
    m_instance.attach(instance, true);
}

AutoCleanComInterface<qzObjectIns> WebBrowser::getObjectIns() const
{
    return m_instance;
}

void WebBrowser::setObjectRects(const RECT& position, const RECT& clip)
{
    if (m_inPlaceObject)
        m_inPlaceObject->SetObjectRects(&position, &clip);
}

WebBrowser* WebBrowser::createInstance()
{
    auto* made = new WebBrowser();
    if (made->createWindow(nullptr, WS_EX_TOOLWINDOW, 0, L"WebBrowser", 100, 100, 200, 200))
        return made;
    // Destroy undoes as much as createWindow had done and drops the constructor's reference, which
    // normally deletes the object.
    made->Destroy();
    return nullptr;
}

void WebBrowser::show(bool visible)
{
    if (m_hwnd)
        ShowWindow(m_hwnd, visible ? SW_SHOW : SW_HIDE);
}

int WebBrowser::showMessageBox(const wchar_t* text, const wchar_t* caption, UINT type)
{
    // A null text is shown as an empty one.
    return hostMessageBox(text ? text : L"", caption, type);
}

// IUnknown -------------------------------------------------------------------------------------------

STDMETHODIMP WebBrowser::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The casts matter: each interface base has its own place in the object, so the address
    // differs from one to the next, and handing out the wrong one would make the caller run the
    // wrong methods.
    if (riid == IID_IOleClientSite)
        *object = static_cast<IOleClientSite*>(this);
    else if (riid == IID_IOleInPlaceSite)
        *object = static_cast<IOleInPlaceSite*>(this);
    else if (riid == IID_IOleInPlaceFrame)
        *object = static_cast<IOleInPlaceFrame*>(this);
    else if (riid == IID_IStorage)
        *object = static_cast<IStorage*>(this);
    else if (riid == IID_IDocHostUIHandler)
        *object = static_cast<IDocHostUIHandler*>(this);
    else if (riid == IID_IServiceProvider)
        *object = static_cast<IServiceProvider*>(this);
    else if (riid == IidDocHostShowUI)
        *object = static_cast<IDocHostShowUI*>(this);
    else if (riid == IID_IOleCommandTarget)
        *object = static_cast<IOleCommandTarget*>(this);
    if (!*object)
        return E_NOINTERFACE;
    // The returned pointer carries a reference that the caller must release.
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) WebBrowser::AddRef()
{
    return m_refs.add();
}

STDMETHODIMP_(ULONG) WebBrowser::Release()
{
    // This may delete the object, so no member may be used after it.
    return m_refs.release(this);
}

// IOleClientSite, IOleInPlaceSite --------------------------------------------------------------------

STDMETHODIMP WebBrowser::GetContainer(IOleContainer** container)
{
    // The out pointer is cleared on refusal too, so the caller never reads a stale value.
    if (container)
        *container = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP WebBrowser::GetWindow(HWND* wnd)
{
    if (!wnd)
        return E_POINTER;
    *wnd = m_hwnd;
    return S_OK;
}

STDMETHODIMP WebBrowser::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                          LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO)
{
    if (frame)
        *frame = nullptr;
    if (document)
        *document = nullptr;
    // The client area serves as both position and clip, so the control fills the window and
    // nothing is cut off.
    const RECT client = GetClientArea();
    if (position)
        *position = client;
    if (clip)
        *clip = client;
    return S_OK;
}

// IDocHostUIHandler ----------------------------------------------------------------------------------

STDMETHODIMP WebBrowser::ShowContextMenu(DWORD kind, POINT*, IUnknown*, IDispatch*)
{
    // The control's own menu on plain text and selections only.
    return kind == CONTEXT_MENU_DEFAULT || kind == CONTEXT_MENU_TEXTSELECT ? S_FALSE : S_OK;
}

STDMETHODIMP WebBrowser::GetHostInfo(DOCHOSTUIINFO* info)
{
    if (!info)
        return E_POINTER;
    info->cbSize = sizeof(DOCHOSTUIINFO);
    info->dwFlags = hostInfoFlags();
    return S_OK;
}

STDMETHODIMP WebBrowser::GetOptionKeyPath(LPOLESTR* key, DWORD)
{
    if (key)
        *key = nullptr;
    // S_FALSE with a null path leaves the control on its default registry settings.
    return S_FALSE;
}

STDMETHODIMP WebBrowser::GetDropTarget(IDropTarget*, IDropTarget** replacement)
{
    if (replacement)
        *replacement = nullptr;
    // S_FALSE keeps the control's own drop target.
    return S_FALSE;
}

STDMETHODIMP WebBrowser::GetExternal(IDispatch** external)
{
    if (!external)
        return E_POINTER;
    *external = m_external.get();
    // Destroy resets m_external, so a request after it ends here.
    if (!*external)
        return E_FAIL;
    // The caller releases what it gets; this reference is for that, and m_external keeps its own.
    m_external->AddRef();
    return S_OK;
}

STDMETHODIMP WebBrowser::TranslateUrl(DWORD, LPWSTR, LPWSTR* translated)
{
    if (translated)
        *translated = nullptr;
    // S_FALSE tells the control to use the address unchanged.
    return S_FALSE;
}

STDMETHODIMP WebBrowser::FilterDataObject(IDataObject*, IDataObject** filtered)
{
    if (filtered)
        *filtered = nullptr;
    // S_FALSE leaves the clipboard or drag data as the control made it.
    return S_FALSE;
}

// IServiceProvider -----------------------------------------------------------------------------------

STDMETHODIMP WebBrowser::QueryService(REFGUID service, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Each request gets a manager of its own. The local holder lets go at the end of the block, so
    // it is the reference added by QueryInterface that keeps the manager for the caller.
    if (service == SID_SInternetSecurityManager) {
        AutoCleanComInterface<InternetZoneSecurityManager> manager(new InternetZoneSecurityManager());
        return manager->QueryInterface(riid, object);
    }
    // Both identifiers must name the window services. A page's moveTo or resizeTo then arrives at
    // this class's own methods, which do nothing and answer S_OK.
    if (service != IID_IHTMLOMWindowServices || riid != IID_IHTMLOMWindowServices)
        return E_NOINTERFACE;
    *object = static_cast<IHTMLOMWindowServices*>(this);
    AddRef();
    return S_OK;
}

// IDocHostShowUI -------------------------------------------------------------------------------------

STDMETHODIMP WebBrowser::ShowMessage(HWND, LPOLESTR text, LPOLESTR, DWORD type, LPOLESTR, DWORD, LRESULT* result)
{
    return guardCom(L"WebBrowser::ShowMessage", [&]() -> HRESULT {
        // The page's own caption is not used: a page cannot pass its box off as another program's.
        const int answer = showMessageBox(text, MessageCaption, static_cast<UINT>(type));
        if (result)
            *result = answer;
        // S_OK tells the control that the box has been shown, so it puts up none of its own;
        // result carries the button chosen.
        return S_OK;
    });
}

// IOleCommandTarget ----------------------------------------------------------------------------------

STDMETHODIMP WebBrowser::QueryStatus(const GUID* group, ULONG count, OLECMD commands[], OLECMDTEXT* text)
{
    return guardCom(L"WebBrowser::QueryStatus", [&]() -> HRESULT {
        // Empty before the control is embedded and after releaseControl; no command group is known
        // then.
        if (!m_commandTarget)
            return OLECMDERR_E_UNKNOWNGROUP;
        return m_commandTarget->QueryStatus(group, count, commands, text);
    });
}

STDMETHODIMP WebBrowser::Exec(const GUID* group, DWORD id, DWORD option, VARIANT* in, VARIANT* out)
{
    return guardCom(L"WebBrowser::Exec", [&]() -> HRESULT {
        if (!m_commandTarget)
            return OLECMDERR_E_UNKNOWNGROUP;
        return m_commandTarget->Exec(group, id, option, in, out);
    });
}

// Document access ------------------------------------------------------------------------------------

AutoCleanComInterface<IHTMLDocument2> WebBrowser::getDocument()
{
    AutoCleanComInterface<IHTMLDocument2> document;
    if (!m_webBrowser)
        return document;
    AutoCleanComInterface<IDispatch> dispatch;
    // Success may come with a null pointer, so both are tested.
    if (FAILED(m_webBrowser->get_Document(&dispatch)) || !dispatch)
        return document;
    HRESULT ignored;
    // A document that is not HTML lacks this interface, so the result stays empty. Callers must be
    // ready for that just as for a missing control.
    queryInto(dispatch.get(), IID_IHTMLDocument2, document, ignored);
    return document;
}

// Looks up an element by id, or the document element when id is null. A missing document, an
// unknown id and an element without IHTMLElement2 all give an empty result.
AutoCleanComInterface<IHTMLElement2> WebBrowser::getElementById(const wchar_t* id)
{
    AutoCleanComInterface<IHTMLElement2> found;
    AutoCleanComInterface<IHTMLDocument2> document = getDocument();
    AutoCleanComInterface<IHTMLDocument3> document3;
    HRESULT ignored;
    // document may be empty here; queryInto answers false for a null source, so no separate test
    // is needed.
    if (!queryInto(document.get(), IID_IHTMLDocument3, document3, ignored))
        return found;
    AutoCleanComInterface<IHTMLElement> element;
    if (id) {
        BSTR name = SysAllocString(id);
        document3->getElementById(name, &element);
        // A string passed in stays the caller's, so it is freed right after the call.
        SysFreeString(name);
    } else {
        document3->get_documentElement(&element);
    }
    queryInto(element.get(), IID_IHTMLElement2, found, ignored);
    return found;
}

AutoCleanComInterface<IHTMLBodyElement> WebBrowser::getBodyElement()
{
    AutoCleanComInterface<IHTMLBodyElement> body;
    AutoCleanComInterface<IHTMLDocument2> document = getDocument();
    if (!document)
        return body;
    AutoCleanComInterface<IHTMLElement> element;
    if (FAILED(document->get_body(&element)))
        return body;
    HRESULT ignored;
    // On a frameset page the body is the frameset element, which does not offer IHTMLBodyElement,
    // so the result is empty there.
    queryInto(element.get(), IID_IHTMLBodyElement, body, ignored);
    return body;
}

// Builds on getBodyElement and therefore gives an empty result wherever that does.
AutoCleanComInterface<IHTMLElement2> WebBrowser::getBodyElement2()
{
    AutoCleanComInterface<IHTMLElement2> body2;
    AutoCleanComInterface<IHTMLBodyElement> body = getBodyElement();
    AutoCleanComInterface<IHTMLElement> element;
    HRESULT ignored;
    if (queryInto(body.get(), IID_IHTMLElement, element, ignored))
        queryInto(element.get(), IID_IHTMLElement2, body2, ignored);
    return body2;
}

// Appends to out without clearing it. Each pointer added carries a reference that the caller must
// release; on a null tag or a failure before the loop nothing is added.
void WebBrowser::getElementsByTagName(const wchar_t* tag, std::vector<IDispatch*>& out)
{
    if (!tag)
        return;
    AutoCleanComInterface<IHTMLDocument2> document = getDocument();
    AutoCleanComInterface<IHTMLDocument3> document3;
    HRESULT ignored;
    if (!queryInto(document.get(), IID_IHTMLDocument3, document3, ignored))
        return;
    AutoCleanComInterface<IHTMLElementCollection> collection;
    BSTR name = SysAllocString(tag);
    const HRESULT found = document3->getElementsByTagName(name, &collection);
    SysFreeString(name);
    long length = 0;
    if (FAILED(found) || !collection || FAILED(collection->get_length(&length)))
        return;
    for (long index = 0; index < length; ++index) {
        VARIANT position = indexVariant(index);
        IDispatch* item = nullptr;
        // An index that yields no item is left out, so out may grow by less than length.
        if (SUCCEEDED(collection->item(position, position, &item)) && item)
            out.push_back(item);
    }
}

// Appends one window per frame of the page, not clearing out first. The caller must release each
// pointer.
void WebBrowser::getFrameWindows(std::vector<IHTMLWindow2*>& out)
{
    AutoCleanComInterface<IHTMLDocument2> document = getDocument();
    if (!document)
        return;
    AutoCleanComInterface<IHTMLFramesCollection2> frames;
    long length = 0;
    if (FAILED(document->get_frames(&frames)) || !frames || FAILED(frames->get_length(&length)))
        return;
    for (long index = 0; index < length; ++index) {
        VARIANT which = indexVariant(index);
        VARIANT result;
        VariantInit(&result);
        // The frame arrives as an IDispatch inside the variant. QueryInterface adds a reference
        // for out, and VariantClear below releases the variant's, which leaves the caller exactly
        // one for each window.
        if (SUCCEEDED(frames->item(&which, &result)) && result.vt == VT_DISPATCH && result.pdispVal) {
            IHTMLWindow2* window = nullptr;
            if (SUCCEEDED(result.pdispVal->QueryInterface(IID_IHTMLWindow2, reinterpret_cast<void**>(&window))) &&
                window)
                out.push_back(window);
        }
        // Reached on failure as well, which is fine because VariantInit made the variant a valid
        // empty one.
        VariantClear(&result);
    }
}

bool WebBrowser::getElementRect(const std::string& utf8Id, RECT& out)
{
    // The converted text lives until the call returns, so the pointer stays valid throughout.
    return getElementRect(convertUtf8ToWstring(utf8Id).c_str(), out);
}

// Only the size comes from the element; the origin is the window's. With the window at (300, 200)
// and a scroll size of 180 x 90 the result is left 300, top 200, right 480, bottom 290. A null id
// measures the document element.
bool WebBrowser::getElementRect(const wchar_t* id, RECT& out)
{
    AutoCleanComInterface<IHTMLElement2> element = getElementById(id);
    if (!element)
        return false;
    // The zeros remain if a getter fails; the rectangle is then empty along that axis and the
    // result is still true.
    long width = 0;
    long height = 0;
    element->get_scrollWidth(&width);
    element->get_scrollHeight(&height);
    const RECT window = GetScreenRect();
    out.left = window.left;
    out.top = window.top;
    out.right = window.left + width;
    out.bottom = window.top + height;
    return true;
}
