/*
 * Shrinks or grows a rectangle by four margins; deflating does not clamp, so large margins can
 * give a negative size.
 */
#include "toolkit/qzMargins.h"

wxRect qzMargins::deflateRect(const wxRect& rect) const
{
    return wxRect(rect.x + left, rect.y + top, rect.width - left - right, rect.height - top - bottom);
}

wxRect qzMargins::inflateRect(const wxRect& rect) const
{
    return wxRect(rect.x - left, rect.y - top, rect.width + left + right, rect.height + top + bottom);
}
