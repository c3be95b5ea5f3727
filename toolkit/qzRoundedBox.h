#pragma once
// A rectangle with rounded corners as coverage: how much of each of its pixels lies inside, 0 to 255.
// The straight edges lie on pixel borders, so only the corners have pixels partly inside; their curved
// edge is smoothed over one pixel.
#include <vector>
#include <wx/gdicmn.h>

class qzRoundedBox
{
public:
    // A radius of 0 or less gives square corners; one above half the shorter side is cut to it.
    qzRoundedBox(const wxRect& rect, double radius);

    const wxRect& rect() const { return m_rect; }
    // At (x, y) in the same coordinates as rect; 0 outside it.
    unsigned char coverage(int x, int y) const;
    // The coverage of every pixel of rect, row by row.
    std::vector<unsigned char> mask() const;
    // The pixels of rect covered by this box but not by inner (a frame when inner lies inside), row by row.
    std::vector<unsigned char> maskWithout(const qzRoundedBox& inner) const;

private:
    // At (column, row) of rect's own pixels.
    unsigned char shareAt(int column, int row) const;

    wxRect m_rect;
    double m_radius;
};
