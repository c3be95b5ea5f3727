// The control's events, navigation, the subclassing of the control's windows, the keyboard, and the
// pending save of the window's position.
#include "tilehost/WebBrowser.h"
#include "tilehost/BrowserEventArgs.h"

#include "tilehost/ComGuard.h"
#include "tilehost/DispatchSelf.h"
#include "tilehost/WebAddressPolicy.h"
#include "tilehost/qzOpenWidgetManager.h"

#include "share/DeskMessages.h"
#include "share/qzIShowWidget.h"
#include "share/qzObjectIns.h"
#include "share/qzWidget.h"
#include "toolkit/qzBitmapLabelURLButton.h"

#include <commctrl.h>
#include <exdispid.h>

namespace {
// Initial coordinates that ask for a centred window instead of naming a place. They count only
// when X and Y both hold the same one. This one stays stored, so each later call to
// getCentredPosition centres again.
const int kCentreAlways = -11;
// Centres until a call with clearOnce set replaces it by -1.
const int kCentreOnce = -10;

void logCode(int line, DWORD code, const wchar_t* text)
{
    WebBrowser::logEntry(line, code, text);
}

// A refused address as it goes into the log, cut short: a page chooses its length. (The log writes its
// control characters as question marks, so it cannot forge lines.)
void logRefused(int line, const wchar_t* what, const std::wstring& url)
{
    const size_t kMaxLogged = 512;
    std::wstring text = what + url.substr(0, kMaxLogged);
    // The mark is added only when something was cut: an address of 512 characters is logged whole,
    // one of 600 as its first 512 and the dots.
    if (url.size() > kMaxLogged)
        text += L"...";
    logCode(line, 0, text.c_str());
}

bool isKeyboardMessage(UINT message)
{
    // The range starts at 0x100 and so takes in WM_CHAR and the WM_SYSKEY messages as well as
    // plain key presses and releases.
    return message >= WM_KEYDOWN && message <= 0x109;
}

bool realKeyHeld(int virtualKey)
{
    // The high bit says the key is down now. The low bit is masked off, since it may only report a
    // press since an earlier query.
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

std::wstring programPath()
{
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A path that doesn't fit makes the call return the buffer size, so the result is then cut at
    // MAX_PATH characters. A failed call returns 0 and gives an empty string.
    return std::wstring(path, length < MAX_PATH ? length : MAX_PATH);
}

// Sets an event's cancel argument; false when the event carries none.
bool cancelEvent(DISPPARAMS* params, UINT place)
{
    VARIANT* arg = eventArgument(params, place);
    // The type must match exactly before anything is written through the pointer. An argument
    // passed by value would have nowhere to carry the answer back to the control.
    if (!arg || arg->vt != (VT_BYREF | VT_BOOL) || !arg->pboolVal)
        return false;
    *arg->pboolVal = VARIANT_TRUE;
    return true;
}

// Cancels the event and logs what happened: a malformed event cannot be refused.
void refuseEvent(DISPPARAMS* params, UINT place, int line, const std::wstring& what, const std::wstring& url)
{
    // Cancelling comes first, because the wording of the log entry depends on whether it worked.
    const bool cancelled = cancelEvent(params, place);
    logRefused(line, (what + (cancelled ? L" refused: " : L" not refused, the event carries no cancel: ")).c_str(), url);
}

// Places count from 0 in the order in which the event declares its parameters: BeforeNavigate2 has
// its URL second and its cancel flag seventh. They are not indexes into rgvarg, where COM stores
// positional arguments last to first.
const UINT kBeforeNavigateUrl = 1;
const UINT kBeforeNavigateCancel = 6;
const UINT kNewWindowCancel = 1;
const UINT kNewWindowUrl = 4;
}  // namespace

// The event sink -------------------------------------------------------------------------------------

STDMETHODIMP WebBrowser::EventSinkDispatch::QueryInterface(REFIID riid, void** object)
{
    return queryDispatchSelf(this, riid, object);
}

STDMETHODIMP WebBrowser::EventSinkDispatch::GetTypeInfoCount(UINT* count)
{
    return noTypeInfo(count);
}

STDMETHODIMP WebBrowser::EventSinkDispatch::Invoke(DISPID id, REFIID riid, LCID locale, WORD flags,
                                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                                   UINT* argumentError)
{
    return guardCom(L"WebBrowser::EventSinkDispatch::Invoke", [&]() -> HRESULT {
        // Without a control no handler runs, so the handlers behind dispatchEvent can count on
        // m_webBrowser being set when they are entered.
        if (!m_owner.m_webBrowser)
            return E_FAIL;
        if (riid != IID_NULL)
            return DISP_E_UNKNOWNINTERFACE;
        if (!params)
            return DISP_E_PARAMNOTOPTIONAL;
        // A handler may end the window: the object lives until the event is answered.
        AutoCleanComInterface<IDispatch> keep(this, true);
        return m_owner.dispatchEvent(id, locale, flags, params, result, exception, argumentError);
    });
}

// Decides which events reach a handler. The address checks sit here, ahead of onBeforeNavigate and
// onNewWindow, so those two only see addresses that passed. Events without a case are answered
// with S_OK.
HRESULT WebBrowser::dispatchEvent(DISPID id, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                                  EXCEPINFO* exception, UINT* argumentError)
{
    switch (id) {
    case DISPID_DOWNLOADCOMPLETE:
        return onDownloadComplete(locale, flags, params, result, exception, argumentError);
    case DISPID_DOWNLOADBEGIN:
        return onDownloadBegin(locale, flags, params, result, exception, argumentError);
    case DISPID_BEFORENAVIGATE2: {
        const std::wstring url = eventText(params, kBeforeNavigateUrl);
        if (!WebAddressPolicy::mayNavigatePage(url)) {
            // The refusal travels in the cancel argument, not in the return value, which is why
            // S_OK follows.
            refuseEvent(params, kBeforeNavigateCancel, __LINE__, L"Navigation", url);
            return S_OK;
        }
        return onBeforeNavigate(locale, flags, params, result, exception, argumentError);
    }
    case DISPID_NAVIGATECOMPLETE2:
        // The server window may not exist yet, or may have been replaced by this navigation. The
        // attempt is therefore made here and again at DISPID_DOCUMENTCOMPLETE, and its result is
        // ignored. A window that is already subclassed is left as it is.
        SetIEServerWndProc(true);
        return onNavigateComplete(locale, flags, params, result, exception, argumentError);
    case DISPID_DOCUMENTCOMPLETE:
        SetIEServerWndProc(true);
        return onDocumentComplete(locale, flags, params, result, exception, argumentError);
    case DISPID_NAVIGATEERROR:
        return onNavigateError(locale, flags, params, result, exception, argumentError);
    case DISPID_NEWWINDOW3: {
        // The control never opens a window of its own: a web address goes to the user's browser, as
        // every other link of the suite does, and anything else nowhere.
        const std::wstring url = eventText(params, kNewWindowUrl);
        if (!WebAddressPolicy::isWebAddress(url)) {
            refuseEvent(params, kNewWindowCancel, __LINE__, L"New window", url);
            return S_OK;
        }
        // The control's own window is cancelled before the address is handed to the user's
        // browser.
        cancelEvent(params, kNewWindowCancel);
        return onNewWindow(locale, flags, params, result, exception, argumentError);
    }
    default:
        return S_OK;
    }
}

HRESULT WebBrowser::onDocumentComplete(LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    if (findIEServerWindow())
        subclassChildren();
    return S_OK;
}

HRESULT WebBrowser::onNavigateComplete(LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return S_OK;
}

HRESULT WebBrowser::onNewWindow(LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*)
{
    // Reads the address from the event again and does not check it. Call this only after
    // dispatchEvent has accepted the same params.
    qzBitmapLabelURLButton::openWebAddress(wxString(eventText(params, kNewWindowUrl)));
    return S_OK;
}

HRESULT WebBrowser::onNavigateError(LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return S_OK;
}

HRESULT WebBrowser::onDownloadBegin(LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return S_OK;
}

HRESULT WebBrowser::onDownloadComplete(LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return S_OK;
}

HRESULT WebBrowser::onBeforeNavigate(LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return S_OK;
}

// Navigation -----------------------------------------------------------------------------------------

bool WebBrowser::navigationTarget(const std::wstring& url, int mode, std::wstring& target)
{
    // Modes 0 and 1 take the address unchanged.
    if (mode == 0 || mode == 1) {
        target = url;
        return true;
    }
    if (mode == 2) {
        target = L"res://" + programPath() + L"/" + url;
        return true;
    }
    target.clear();
    return false;
}

// Checks the finished target, after navigationTarget has applied the mode, so a built res address
// is held to the same rule as a stored one. With an unknown mode the control gets an empty VARIANT
// and its answer is returned.
HRESULT WebBrowser::navigate(const std::wstring& url, int mode)
{
    if (!m_webBrowser)
        return E_FAIL;
    std::wstring text;
    const bool named = navigationTarget(url, mode, text);
    // Stored addresses come from outside: only web addresses and the empty page load.
    if (named && !WebAddressPolicy::mayOpen(text)) {
        logRefused(__LINE__, L"Navigation refused: ", text);
        return E_ACCESSDENIED;
    }
    VARIANT target;
    VariantInit(&target);
    if (named) {
        target.vt = VT_BSTR;
        target.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
    const HRESULT result = m_webBrowser->Navigate2(&target, nullptr, nullptr, nullptr, nullptr);
    // Frees the string allocated above. For the empty VARIANT of an unknown mode it does nothing.
    VariantClear(&target);
    return result;
}

// Subclassing ----------------------------------------------------------------------------------------

HWND WebBrowser::findIEServerWindow() const
{
    if (!m_hwnd)
        return nullptr;
    HWND embedding = FindWindowExW(m_hwnd, nullptr, L"Shell Embedding", nullptr);
    // FindWindowExW looks at direct children only, so the path is walked level by level. Each step
    // needs its parent: with a null parent the call would search the top-level windows of the
    // desktop and could find a window of another program.
    HWND view = embedding ? FindWindowExW(embedding, nullptr, L"Shell DocObject View", nullptr) : nullptr;
    return view ? FindWindowExW(view, nullptr, L"Internet Explorer_Server", nullptr) : nullptr;
}

bool WebBrowser::SetIEServerWndProc(bool withChildren)
{
    HWND server = findIEServerWindow();
    if (!server)
        return false;
    if (!isSubclassed(server)) {
        // The pointer to this object comes back as the data argument of the procedure. The id 0 is
        // part of the subclass's identity and must be the same in the calls to
        // RemoveWindowSubclass.
        if (!SetWindowSubclass(server, &WebBrowser::ieServerSubclassProc, 0, reinterpret_cast<DWORD_PTR>(this))) {
            logCode(__LINE__, GetLastError(), L"WebBrowser::SetIEServerWndProc");
            return false;
        }
        // Recorded only after success. The procedure is stored with the window because removal
        // needs the same one that was installed.
        m_subclasses[server] = &WebBrowser::ieServerSubclassProc;
    }
    if (withChildren)
        subclassChildren();
    return true;
}

void WebBrowser::subclassChildren()
{
    // EnumChildWindows visits all descendants, not just direct children. With a null parent it
    // would walk the top-level windows instead, hence the check.
    if (m_hwnd)
        EnumChildWindows(m_hwnd, &WebBrowser::subclassChildCallback, reinterpret_cast<LPARAM>(this));
}

BOOL CALLBACK WebBrowser::subclassChildCallback(HWND wnd, LPARAM self)
{
    auto* browser = reinterpret_cast<WebBrowser*>(self);
    if (!wnd || !browser)
        return FALSE;
    return guardCall<BOOL>(L"WebBrowser::subclassChildCallback", TRUE, [&]() -> BOOL {
        // Zeroed, so a failed class name query leaves an empty name. That matches none of the
        // three below, and the window is treated as an ordinary child.
        wchar_t name[257] = {};
        GetClassNameW(wnd, name, 256);
        const std::wstring kind(name);
        // The server window gets its own procedure from SetIEServerWndProc, and the two shells
        // around it get none. Returning TRUE carries the enumeration on to their descendants.
        if (kind == L"Shell Embedding" || kind == L"Shell DocObject View" || kind == L"Internet Explorer_Server")
            return TRUE;
        browser->subclassChild(wnd);
        return TRUE;
    });
}

void WebBrowser::subclassChild(HWND wnd)
{
    // Keeps a window to one procedure. With both installed, a key that the control declines would
    // be offered to it twice.
    if (isSubclassed(wnd))
        return;
    if (SetWindowSubclass(wnd, &WebBrowser::childSubclassProc, 0, reinterpret_cast<DWORD_PTR>(this)))
        m_subclasses[wnd] = &WebBrowser::childSubclassProc;
    else
        logCode(__LINE__, 0, L"WebBrowser::SubclassBrowserChildrenImpl");
}

void WebBrowser::removeSubclass(HWND wnd)
{
    auto found = m_subclasses.find(wnd);
    if (found == m_subclasses.end())
        return;
    // The entry goes only once the procedure is really off the window, so after a failure the map
    // still shows it as subclassed.
    if (RemoveWindowSubclass(wnd, found->second, 0))
        m_subclasses.erase(found);
    else
        logCode(__LINE__, GetLastError(), L"WebBrowser::SetIEServerWndProc");
}

void WebBrowser::removeAllSubclasses()
{
    // The installed procedures hold a bare pointer to this object, so they have to come off before
    // it goes away. Handles of windows already destroyed are skipped.
    for (const auto& entry : m_subclasses) {
        if (IsWindow(entry.first))
            RemoveWindowSubclass(entry.first, entry.second, 0);
    }
}

LRESULT CALLBACK WebBrowser::ieServerSubclassProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                  DWORD_PTR data)
{
    auto* browser = reinterpret_cast<WebBrowser*>(data);
    if (!browser)
        return DefSubclassProc(wnd, message, wParam, lParam);
    return guardCall<LRESULT>(L"WebBrowser::ieServerSubclassProc", 0, [&]() -> LRESULT {
        // WM_NCDESTROY is the last message a window gets, so the subclass is taken off here. The
        // message still travels on to DefSubclassProc.
        if (message == WM_NCDESTROY)
            browser->removeSubclass(wnd);
        return browser->onIEServerMessage(wnd, message, wParam, lParam);
    });
}

LRESULT CALLBACK WebBrowser::childSubclassProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                               DWORD_PTR data)
{
    auto* browser = reinterpret_cast<WebBrowser*>(data);
    if (!browser)
        return DefSubclassProc(wnd, message, wParam, lParam);
    return guardCall<LRESULT>(L"WebBrowser::childSubclassProc", 0, [&]() -> LRESULT {
        if (message == WM_NCDESTROY) {
            browser->removeSubclass(wnd);
            return browser->onIEServerMessage(wnd, message, wParam, lParam);
        }
        return browser->onBrowserChildMessage(wnd, message, wParam, lParam);
    });
}

LRESULT WebBrowser::onIEServerMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Catches child windows created between two navigation events, which the enumeration would
    // otherwise find only at the next one. For this notification lParam holds the new window's
    // handle.
    if (message == WM_PARENTNOTIFY && LOWORD(wParam) == WM_CREATE) {
        HWND created = reinterpret_cast<HWND>(lParam);
        if (created && IsWindow(created) && !isSubclassed(created)) {
            logCode(__LINE__, 0, L"WebBrowser::SubclassBrowserChildrenImpl");
            subclassChild(created);
        }
    }
    return keyboardOrDefault(wnd, message, wParam, lParam);
}

LRESULT WebBrowser::onBrowserChildMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return keyboardOrDefault(wnd, message, wParam, lParam);
}

bool WebBrowser::offerKey(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!isKeyboardMessage(message))
        return false;
    MSG record = {};
    record.hwnd = wnd;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    // Only S_OK counts as taken. S_FALSE and errors leave the key to the window's normal handling.
    return translateAccelerator(record) == S_OK;
}

LRESULT WebBrowser::keyboardOrDefault(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A key the control has taken stops here; passing it on would let the window act on it a
    // second time.
    if (offerKey(wnd, message, wParam, lParam))
        return 0;
    return DefSubclassProc(wnd, message, wParam, lParam);
}

// Keyboard -------------------------------------------------------------------------------------------

HRESULT WebBrowser::translateAccelerator(MSG& message)
{
    // S_FALSE means the key was not taken, so offerKey lets it go on to the window.
    if (!m_webBrowser)
        return S_FALSE;
    AutoCleanComInterface<IOleInPlaceActiveObject> active;
    if (FAILED(m_webBrowser->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active))) ||
        !active)
        return S_FALSE;
    return active->TranslateAccelerator(&message);
}

// The first match wins, so the order matters. Delete is tested before Control and needs no
// modifier: Ctrl+Delete gives OLECMDID_DELETE. Ctrl+Z gives undo, Ctrl+Shift+Z redo. 0 stands for
// no command. The key test is passed in, so the mapping does not depend on the real keyboard.
OLECMDID WebBrowser::keyToEditCommand(KeyHeld held)
{
    if (held(VK_DELETE))
        return OLECMDID_DELETE;
    if (!held(VK_CONTROL))
        return static_cast<OLECMDID>(0);
    if (held('C'))
        return OLECMDID_COPY;
    if (held('V'))
        return OLECMDID_PASTE;
    if (held('X'))
        return OLECMDID_CUT;
    if (held('Z'))
        return held(VK_SHIFT) ? OLECMDID_REDO : OLECMDID_UNDO;
    if (held('Y'))
        return OLECMDID_REDO;
    if (held('A'))
        return OLECMDID_SELECTALL;
    return static_cast<OLECMDID>(0);
}

// Works from the keys held at the moment of the call, not from a message, so it must run while
// they are still down. It returns 0, which equals S_OK, when there is nothing to execute.
HRESULT WebBrowser::execEditCommand()
{
    const OLECMDID command = keyToEditCommand(&realKeyHeld);
    if (command == 0 || !m_commandTarget)
        return 0;
    return m_commandTarget->Exec(nullptr, command, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr);
}

// The window -----------------------------------------------------------------------------------------

LRESULT WebBrowser::WndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        // Alt+F4 or a close from outside: the user closes the widget, through its owner.
        AutoCleanComInterface<IOleClientSite> keep(this, true);
        close();
        return 0;
    }
    if (message == WM_DESK_WIDGET_MOVED) {
        markMoved();
        return 0;
    }
    // The enumeration covers only descendants of this window, so keys sent to the window itself
    // are offered to the control here.
    if (offerKey(wnd, message, wParam, lParam))
        return 0;
    return CLayeredWnd::WndProc(wnd, message, wParam, lParam);
}

void WebBrowser::OnWindowPosChanged(WPARAM, LPARAM lParam)
{
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    // A change of size or stacking order alone carries SWP_NOMOVE and leaves the position as it
    // was. Without an instance there is nowhere to store one.
    if (!pos || (pos->flags & SWP_NOMOVE) || !m_instance)
        return;
    // Other moves, such as those made by the program itself, do not schedule a save here.
    if (isMoving() || (pos->flags & SystemMoveFlag))
        markMoved();
}

void WebBrowser::OnDestroy()
{
    // Comes before the base class's handling, while the child windows still exist: a parent gets
    // WM_DESTROY ahead of its children.
    removeAllSubclasses();
    CLayeredWnd::OnDestroy();
}

void WebBrowser::OnTimer(WPARAM wParam, LPARAM)
{
    if (wParam != TimerId)
        return;
    // Ticks count only while something waits to be saved. Each new move or change sets the count
    // back to 0, so the save follows a quiet spell and not every step of a drag.
    if (m_moved || m_changed)
        ++m_tickCount;
    // The delay must be exceeded, not just reached: with a period of 500 and a delay of 2000, four
    // ticks give 2000 and the fifth saves. While the position is locked the save returns early and
    // the count stands, so the first tick after unlocking saves.
    if (m_tickCount * static_cast<int>(TimerPeriodMs) > SaveDelayMs)
        savePosition(true);
}

void WebBrowser::markMoved()
{
    m_moved = true;
    m_tickCount = 0;
}

void WebBrowser::markChanged()
{
    m_changed = true;
    m_tickCount = 0;
}

int WebBrowser::getCurrentDesktopNo() const
{
    return m_shower ? m_shower->getCurrentDesktopNo() : -1;
}

void WebBrowser::savePosition(bool notify)
{
    // The null-workstation box is modal and the timer goes on ticking under it.
    if (m_saving || !m_instance || m_instance->isPositionLocked() || (!m_moved && !m_changed))
        return;
    // Clears the flag however the function is left, also by an exception; otherwise every later
    // save would be turned away.
    struct SavingScope
    {
        bool& flag;
        explicit SavingScope(bool& f) : flag(f) { flag = true; }
        ~SavingScope() { flag = false; }
    } saving(m_saving);
    if (m_moved) {
        const RECT rect = GetScreenRect();
        int x = rect.left;
        int y = rect.top;
        // The window's place on screen is relative to the workstation shown now. It is shifted by
        // the instance's own workstation before being compared with the stored position.
        qzOpenWidgetManager::shiftBetweenWorkstations(x, y, m_instance->getDesktopNo(), getCurrentDesktopNo());
        if (x != m_instance->getX() || y != m_instance->getY()) {
            m_instance->setX(x);
            m_instance->setY(y);
        } else {
            // The window ended where it was stored, for example dragged away and back. Nothing is
            // written then unless m_changed asks for it.
            m_moved = false;
        }
    }
    if (m_moved || m_changed)
        m_instance->save(notify);
    m_moved = false;
    m_changed = false;
    m_tickCount = 0;
}

void WebBrowser::setDesktopNo(int workstation, bool save, bool notify)
{
    // Setting the number it already has does nothing, and does not save even when save is set.
    if (!m_instance || workstation == m_instance->getDesktopNo())
        return;
    m_instance->setDesktopNo(workstation);
    // Saves at once, without waiting for the timer. Without save the new number is held only by
    // the instance.
    if (save)
        m_instance->save(notify);
}

int WebBrowser::getDesktopNo()
{
    return m_instance ? m_instance->getDesktopNo() : 0;
}

// Returns false, leaving x and y untouched, unless the widget asks to be centred. The caller can
// pass a size to use in place of the window's current one.
bool WebBrowser::getCentredPosition(int& x, int& y, bool clearOnce, const SIZE* size)
{
    if (!m_widget)
        return false;
    const int initial = m_widget->getInitialX();
    if (initial != m_widget->getInitialY())
        return false;
    if (initial != kCentreAlways && initial != kCentreOnce)
        return false;
    // With clearOnce false the request can be read without using it up. Once both values are -1
    // they still equal each other but are no centring value, so the next call returns false.
    if (initial == kCentreOnce && clearOnce) {
        m_widget->setInitialX(-1);
        m_widget->setInitialY(-1);
        m_widget->save(false);
    }
    const SIZE measured = size ? *size : GetSize();
    // Centres on the primary screen: 1920 by 1080 with a window of 300 by 200 gives x = 960 - 150
    // = 810 and y = 540 - 100 = 440. A window larger than the screen gets negative coordinates.
    x = GetSystemMetrics(SM_CXSCREEN) / 2 - measured.cx / 2;
    y = GetSystemMetrics(SM_CYSCREEN) / 2 - measured.cy / 2;
    // Lets the timer store the centred place as it would one chosen by dragging.
    if (m_instance)
        markMoved();
    return true;
}
