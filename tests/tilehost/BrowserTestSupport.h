/*
 * Gives browser tests a window whose outside effects are recorded or replaced, along with helpers
 * that build the arguments of its events. A test creates the browser with new, calls make, and
 * then drives it through messages, direct handler calls or tick. Overrides note what was reached
 * and then pass on to the real WebBrowser code, unless a switch tells them to throw.
 * EventArguments and the variant helpers own no strings or targets, so whatever they point to has
 * to outlive the call.
 */
#pragma once
// A widget browser window for tests: it tells when it is deleted, records the page's boxes and the event
// handlers reached, and can be made without the browser control (then the test builds stand-in children).
#include "tilehost/WebBrowser.h"
#include "tilehost/WebBrowserExt.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class TestBrowser : public WebBrowser
{
public:
    struct Box
    {
        std::wstring text, caption;
        UINT type;
    };

    explicit TestBrowser(bool* deleted = nullptr, bool withControl = true)
        : m_deleted(deleted), m_withControl(withControl)
    {
        // The flag is the caller's and is written again by the destructor, so it has to outlive
        // the browser.
        if (m_deleted)
            *m_deleted = false;
    }

    bool make(int x = 100, int y = 100, int width = 200, int height = 200)
    {
        return createWindow(nullptr, WS_EX_TOOLWINDOW, WS_POPUP, L"WebBrowser", x, y, width, height);
    }

    // Replaces the modal box, which would halt the run, with a record and the preset answer. Null
    // texts are stored as empty ones.
    int showMessageBox(const wchar_t* text, const wchar_t* caption, UINT type) override
    {
        boxes.push_back(Box{text ? text : L"", caption ? caption : L"", type});
        return boxAnswer;
    }

    HRESULT onDocumentComplete(LCID l, WORD f, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a) override
    {
        return record("DocumentComplete", [&] { return WebBrowser::onDocumentComplete(l, f, p, r, e, a); });
    }
    HRESULT onNavigateComplete(LCID l, WORD f, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a) override
    {
        return record("NavigateComplete2", [&] { return WebBrowser::onNavigateComplete(l, f, p, r, e, a); });
    }
    HRESULT onNewWindow(LCID l, WORD f, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a) override
    {
        return record("NewWindow3", [&] { return WebBrowser::onNewWindow(l, f, p, r, e, a); });
    }
    HRESULT onNavigateError(LCID l, WORD f, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a) override
    {
        return record("NavigateError", [&] { return WebBrowser::onNavigateError(l, f, p, r, e, a); });
    }
    HRESULT onDownloadBegin(LCID l, WORD f, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a) override
    {
        return record("DownloadBegin", [&] { return WebBrowser::onDownloadBegin(l, f, p, r, e, a); });
    }
    HRESULT onDownloadComplete(LCID l, WORD f, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a) override
    {
        return record("DownloadComplete", [&] { return WebBrowser::onDownloadComplete(l, f, p, r, e, a); });
    }
    HRESULT onBeforeNavigate(LCID l, WORD f, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a) override
    {
        return record("BeforeNavigate2", [&] { return WebBrowser::onBeforeNavigate(l, f, p, r, e, a); });
    }

    // Whether the control's window still stood when the host window was destroyed.
    void OnDestroy() override
    {
        // Looked up before the base handler runs. A test that starts the value at something other
        // than 0 or 1 can also tell that this point was never reached.
        if (controlWindowAtDestroy)
            *controlWindowAtDestroy = getControlWindow() && IsWindow(getControlWindow()) ? 1 : 0;
        WebBrowser::OnDestroy();
    }

    LRESULT onBrowserChildMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (throwOnChildMessage == message)
            throw std::runtime_error("child message handler failed");
        return WebBrowser::onBrowserChildMessage(wnd, message, wParam, lParam);
    }

    void resizeClient(int cx, int cy, bool clientSize) override
    {
        if (throwOnResize)
            throw std::runtime_error("resize failed");
        WebBrowser::resizeClient(cx, cy, clientSize);
    }

    // Calls the timer handler as the 100 ms timer does.
    void tick(int times = 1)
    {
        // The handler is called directly, so no time passes and no message loop is needed.
        for (int i = 0; i < times; ++i)
            OnTimer(TimerId, 0);
    }

    IOleClientSite* site() { return static_cast<IOleClientSite*>(this); }
    // The count after one more reference and its release.
    ULONG references()
    {
        // Release returns the count left, which after the extra AddRef is the count from before.
        // The caller needs a live object with a reference still held.
        site()->AddRef();
        return site()->Release();
    }

    std::vector<Box> boxes;
    int boxAnswer = IDOK;
    std::vector<std::string> handled;
    bool throwInHandlers = false;
    bool throwOnResize = false;
    UINT throwOnChildMessage = 0;
    int* controlWindowAtDestroy = nullptr;

protected:
    // Being protected, this keeps tests from deleting the browser or placing it on the stack; it
    // ends through its own lifetime rules. The flag is set before the base destructor runs.
    ~TestBrowser() override
    {
        if (m_deleted)
            *m_deleted = true;
    }

    // Without the control the base is skipped entirely, so getControlWindow and the like have only
    // what the test itself provides.
    void embebWebControl() override
    {
        if (m_withControl)
            WebBrowser::embebWebControl();
    }

private:
    // The name is noted before the throw, so a failing handler still counts as reached, while the
    // base handler is not run in that case.
    HRESULT record(const char* name, const std::function<HRESULT()>& base)
    {
        handled.push_back(name);
        if (throwInHandlers)
            throw std::runtime_error(std::string(name) + " handler failed");
        return base();
    }

    bool* m_deleted;
    bool m_withControl;
};

// The event's arguments, first declared first; the array the sink gets holds them last first.
class EventArguments
{
public:
    // IDispatch passes arguments in reverse: declared {a, b, c} ends up with c in rgvarg[0]. The
    // VARIANTs are copied as plain structures, so strings and pointers stay with the caller.
    explicit EventArguments(std::vector<VARIANT> declared) : m_args(declared.rbegin(), declared.rend())
    {
        // The pointer leads into m_args, so params() is valid only while this object lives and the
        // vector stays unchanged.
        m_params.rgvarg = m_args.empty() ? nullptr : m_args.data();
        m_params.cArgs = static_cast<UINT>(m_args.size());
    }
    DISPPARAMS* params() { return &m_params; }

private:
    std::vector<VARIANT> m_args;
    DISPPARAMS m_params = {};
};

// Everything except VT_INT is stored through lVal, so the type has to be one that fits that 32-bit
// member.
inline VARIANT variantOfInt(LONG value, VARTYPE type = VT_I4)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    if (type == VT_INT)
        v.intVal = value;
    else
        v.lVal = value;
    return v;
}

inline VARIANT variantByRef(VARIANT* target)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_VARIANT;
    v.pvarVal = target;
    return v;
}

// For arguments through which a handler answers; the test reads its own variable after the call.
inline VARIANT variantBoolByRef(VARIANT_BOOL* target)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_BOOL;
    v.pboolVal = target;
    return v;
}

// Holds a BSTR for the test's life.
class TestBstr
{
public:
    explicit TestBstr(const wchar_t* text) : m_text(SysAllocString(text)) {}
    ~TestBstr() { SysFreeString(m_text); }
    // The VARIANT shares the string and does not own it. Calling VariantClear on it would free the
    // text a second time when this object ends.
    VARIANT variant() const
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = m_text;
        return v;
    }

private:
    BSTR m_text;
};
