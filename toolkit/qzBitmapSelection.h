#pragma once
// A memory DC holding one bitmap for the duration of a scope (plain GDI, so no wx DC unshares it).
#include <wx/bitmap.h>
#include <wx/msw/wrapwin.h>

class qzBitmapSelection
{
public:
    explicit qzBitmapSelection(const wxBitmap& bitmap)
        : m_dc(::CreateCompatibleDC(nullptr)), m_previous(nullptr), m_ok(false)
    {
        if (!m_dc || !bitmap.IsOk())
            return;
        m_previous = ::SelectObject(m_dc, static_cast<HBITMAP>(bitmap.GetHBITMAP()));
        m_ok = m_previous != nullptr && m_previous != HGDI_ERROR;
    }
    ~qzBitmapSelection()
    {
        if (m_ok)
            ::SelectObject(m_dc, m_previous);
        if (m_dc)
            ::DeleteDC(m_dc);
    }
    qzBitmapSelection(const qzBitmapSelection&) = delete;
    qzBitmapSelection& operator=(const qzBitmapSelection&) = delete;

    bool ok() const { return m_ok; }
    HDC dc() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
    bool m_ok;
};
