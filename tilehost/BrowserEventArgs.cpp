/*
 * Gives event handlers typed access to the arguments in a DISPPARAMS block. eventArgument finds
 * the variant; the other three go through it and turn a missing or unexpected argument into an
 * empty string, the caller's fallback or null. Values are not converted, so the variant's type tag
 * must match.
 */
#include "tilehost/BrowserEventArgs.h"

VARIANT* eventArgument(DISPPARAMS* params, UINT place)
{
    if (!params || !params->rgvarg || place >= params->cArgs)
        return nullptr;
    // With three arguments, place 0 reads index 2 and place 2 reads index 0.
    VARIANT* arg = &params->rgvarg[params->cArgs - 1 - place];
    if (arg->vt == (VT_BYREF | VT_VARIANT))
        arg = arg->pvarVal;
    return arg;
}

std::wstring eventText(DISPPARAMS* params, UINT place)
{
    VARIANT* arg = eventArgument(params, place);
    if (!arg)
        return std::wstring();
    // The stored length is used, so text with embedded nulls is kept whole.
    if (arg->vt == VT_BSTR && arg->bstrVal)
        return std::wstring(arg->bstrVal, SysStringLen(arg->bstrVal));
    if (arg->vt == (VT_BYREF | VT_BSTR) && arg->pbstrVal && *arg->pbstrVal)
        return std::wstring(*arg->pbstrVal, SysStringLen(*arg->pbstrVal));
    return std::wstring();
}

long eventNumber(DISPPARAMS* params, UINT place, long fallback)
{
    VARIANT* arg = eventArgument(params, place);
    if (!arg)
        return fallback;
    switch (arg->vt) {
    case VT_I4: return arg->lVal;
    case VT_INT: return arg->intVal;
    case VT_BYREF | VT_I4: return arg->plVal ? *arg->plVal : fallback;
    default: return fallback;
    }
}

IUnknown* eventObjectIdentity(DISPPARAMS* params)
{
    VARIANT* arg = eventArgument(params, 0);
    if (!arg)
        return nullptr;
    IUnknown* object = nullptr;
    if (arg->vt == VT_DISPATCH)
        object = arg->pdispVal;
    else if (arg->vt == VT_UNKNOWN)
        object = arg->punkVal;
    IUnknown* identity = nullptr;
    // COM gives the same IUnknown pointer for one object whichever interface is asked, so two
    // results can be compared.
    if (!object || FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))))
        return nullptr;
    identity->Release();  // only compared, never used
    return identity;
}
