/*
 * Holds four independent insets and applies them to rectangles; the two operations undo each
 * other, so margins of 3 turn width 10 into 4 and back.
 */
#pragma once
#include <wx/gdicmn.h>

// Four margins, used for text and picture insets.
struct qzMargins
{
    int left;
    int top;
    int right;
    int bottom;

    qzMargins() : left(0), top(0), right(0), bottom(0) {}
    explicit qzMargins(int all) : left(all), top(all), right(all), bottom(all) {}
    qzMargins(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    wxRect deflateRect(const wxRect& rect) const;
    wxRect inflateRect(const wxRect& rect) const;
};
