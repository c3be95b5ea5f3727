#pragma once
// The IUnknown and type-information answers of a plain IDispatch object that offers nothing else.
#include <windows.h>
#include <oaidl.h>

inline HRESULT queryDispatchSelf(IDispatch* self, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
        *object = self;
        self->AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// No type information: 0, or E_INVALIDARG for a null out pointer.
inline HRESULT noTypeInfo(UINT* count)
{
    if (!count)
        return E_INVALIDARG;
    *count = 0;
    return S_OK;
}
