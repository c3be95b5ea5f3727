#pragma once
// The page's window.external: one method, "SetSize" (DISPID 1), with which a page asks for its widget
// window's client size. Every argument is checked; nothing else of the host is reachable through it.
#include <windows.h>
#include <oaidl.h>
#include "tilehost/ComRefCount.h"

class WebBrowser;

class WebBrowserExt : public IDispatch
{
public:
    static const DISPID SetSizeId = 1;

    explicit WebBrowserExt(WebBrowser* window);

    // The window is going: every later call answers E_FAIL.
    void clearWindow() { m_window = nullptr; }

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override;

private:
    virtual ~WebBrowserExt() = default;
    HRESULT setSize(DISPPARAMS& params, VARIANT* result);

    friend class ComRefCount; // deletes the object at its last Release
    ComRefCount m_refs;
    WebBrowser* m_window;
};
