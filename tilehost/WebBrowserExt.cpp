/*
 * Lets a page's script resize the widget window through late-bound COM calls. The script engine
 * asks GetIDsOfNames for the number of a name and hands that number to Invoke, which sorts out
 * other ids and plain property reads before setSize looks at the arguments. The window pointer is
 * a plain one that can be cleared while references to this object remain, so Invoke tests it
 * before anything else.
 */
#include "tilehost/WebBrowserExt.h"

#include "tilehost/ComGuard.h"
#include "tilehost/DispatchSelf.h"
#include "tilehost/WebBrowser.h"

#include <cwchar>

namespace {
const wchar_t kSetSizeName[] = L"SetSize";

// No conversion is tried: a double, a string or a by-reference value is refused. wholeNumber
// relies on this check and reads just these two types.
bool isWholeNumber(const VARIANTARG& arg)
{
    return arg.vt == VT_I4 || arg.vt == VT_INT;
}

LONG wholeNumber(const VARIANTARG& arg)
{
    return arg.vt == VT_I4 ? arg.lVal : static_cast<LONG>(arg.intVal);
}
}  // namespace

WebBrowserExt::WebBrowserExt(WebBrowser* window) : m_window(window) {}

STDMETHODIMP WebBrowserExt::QueryInterface(REFIID riid, void** object)
{
    return queryDispatchSelf(this, riid, object);
}

STDMETHODIMP_(ULONG) WebBrowserExt::AddRef()
{
    return m_refs.add();
}

STDMETHODIMP_(ULONG) WebBrowserExt::Release()
{
    return m_refs.release(this);
}

STDMETHODIMP WebBrowserExt::GetTypeInfoCount(UINT* count)
{
    return noTypeInfo(count);
}

STDMETHODIMP WebBrowserExt::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    return guardCom(L"WebBrowserExt::GetIDsOfNames", [&]() -> HRESULT {
        if (!names || !ids)
            return E_NOTIMPL;
        bool matched = false;
        for (UINT index = 0; index < count; ++index) {
            // The comparison is case sensitive: "setsize" does not match.
            if (names[index] && std::wcscmp(names[index], kSetSizeName) == 0) {
                ids[index] = SetSizeId;
                matched = true;
            }
        }
        return matched ? S_OK : E_NOTIMPL;
    });
}

STDMETHODIMP WebBrowserExt::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO*, UINT*)
{
    return guardCom(L"WebBrowserExt::Invoke", [&]() -> HRESULT {
        if (!m_window)
            return E_FAIL;
        if (riid != IID_NULL)
            return DISP_E_UNKNOWNINTERFACE;
        if (!params)
            return DISP_E_PARAMNOTOPTIONAL;
        if (id != SetSizeId)
            return S_OK;
        // A page may test for the method before calling it.
        if (flags == DISPATCH_PROPERTYGET && result) {
            VariantInit(result);
            result->vt = VT_BOOL;
            result->boolVal = VARIANT_TRUE;
            return S_OK;
        }
        // Flags 3, method and property read together, fail the equality test above and go on as a
        // call.
        if (!(flags & DISPATCH_METHOD))
            return S_OK;
        return setSize(*params, result);
    });
}

// The counts are unsigned: cArgs 1 less cNamedArgs 0xFFFFFFFF would wrap to 2, so their order is
// tested before the subtraction. For SetSize(300, 200) with one named argument, cArgs is 3,
// rgvarg[1] holds 200 and rgvarg[2] holds 300.
HRESULT WebBrowserExt::setSize(DISPPARAMS& params, VARIANT* result)
{
    // Named arguments (a script engine's DISPID_THIS) lead the array and are not the call's own.
    if (params.cNamedArgs > params.cArgs || params.cArgs - params.cNamedArgs != 2 || !params.rgvarg)
        return DISP_E_UNKNOWNINTERFACE;
    // The positional arguments follow them, last first.
    const VARIANTARG& heightArg = params.rgvarg[params.cNamedArgs];
    const VARIANTARG& widthArg = params.rgvarg[params.cNamedArgs + 1];
    if (!isWholeNumber(widthArg) || !isWholeNumber(heightArg))
        return DISP_E_UNKNOWNINTERFACE;
    // A caller that wants a return value is answered here; the resize below runs only when result
    // is null.
    if (result) {
        VariantInit(result);
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_FALSE;
        return S_OK;
    }
    const LONG width = wholeNumber(widthArg);
    const LONG height = wholeNumber(heightArg);
    // Untrusted pages: no empty, negative or larger-than-all-screens window.
    if (width < 1 || height < 1 || width > GetSystemMetrics(SM_CXVIRTUALSCREEN) ||
        height > GetSystemMetrics(SM_CYVIRTUALSCREEN))
        return E_INVALIDARG;
    m_window->resizeClient(width, height, true);
    RECT rect{0, 0, width, height};
    m_window->setObjectRects(rect, rect);
    return S_OK;
}
