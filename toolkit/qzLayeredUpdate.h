#pragma once
// UpdateLayeredWindowIndirect, looked up at run time: the headers for older systems lack it and its record.
#include <wx/msw/wrapwin.h>

// The layout of the system's layered-update record.
struct qzLayeredUpdateInfo
{
    DWORD cbSize;
    HDC hdcDst;
    const POINT* pptDst;
    const SIZE* psize;
    HDC hdcSrc;
    const POINT* pptSrc;
    COLORREF crKey;
    const BLENDFUNCTION* pblend;
    DWORD dwFlags;
    const RECT* prcDirty;
};
typedef BOOL(WINAPI* qzUpdateLayeredIndirectFn)(HWND, const qzLayeredUpdateInfo*);

// Present from Vista on; null before.
inline qzUpdateLayeredIndirectFn qzUpdateLayeredIndirect()
{
    static qzUpdateLayeredIndirectFn function = reinterpret_cast<qzUpdateLayeredIndirectFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "UpdateLayeredWindowIndirect")));
    return function;
}
