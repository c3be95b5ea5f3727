/*
 * Maps positions between windows' client areas and wraps the native validation calls. Invalid
 * regions and null windows are ignored or give a zero or false result, so callers need no checks
 * of their own.
 */
#include "toolkit/qzTransGeometry.h"

#include <wx/toplevel.h>
#include <wx/window.h>
#include <wx/msw/wrapwin.h>

wxPoint getWindowOffset(wxWindow* a, wxWindow* b)
{
    if (!a || !b || a == b)
        return wxPoint(0, 0);
    // Starts at a's client origin, (0, 0), and the mapping rewrites it in place in b's
    // coordinates.
    POINT point = {0, 0};
    ::MapWindowPoints(static_cast<HWND>(a->GetHWND()), static_cast<HWND>(b->GetHWND()), &point, 1);
    return wxPoint(point.x, point.y);
}

wxPoint getTopWindowOffset(wxWindow* window)
{
    return getWindowOffset(window, wxGetTopLevelParent(window));
}

void offsetRegion(wxRegion& region, const wxPoint& offset)
{
    if (region.IsOk() && offset != wxPoint(0, 0))
        region.Offset(offset);
}

void validateWindowRegion(wxWindow* window, const wxRegion& region)
{
    if (window && region.IsOk())
        ::ValidateRgn(static_cast<HWND>(window->GetHWND()), static_cast<HRGN>(region.GetHRGN()));
}

void validateWindowRect(wxWindow* window, const wxRect& rect)
{
    if (!window)
        return;
    // RECT's right and bottom are exclusive: x 10 and width 5 give right 15, covering pixels 10 to
    // 14.
    RECT r = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    ::ValidateRect(static_cast<HWND>(window->GetHWND()), &r);
}

bool hasArea(const wxRegion& region)
{
    if (!region.IsOk())
        return false;
    wxRect box = region.GetBox();
    return box.width > 0 && box.height > 0;
}
