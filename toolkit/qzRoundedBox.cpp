/*
 * Works out how far each pixel of a rounded rectangle lies inside it, from the distance between
 * pixel centres and the corner circles. The constructor settles the radius, and shareAt turns it
 * into the value of one pixel. Single lookups and whole masks both use shareAt, so they agree. A
 * frame is made by subtracting one mask from another where the two boxes overlap.
 */
#include "toolkit/qzRoundedBox.h"

#include <algorithm>
#include <cmath>

namespace {

// How far the pixel centre at position lies past the start of the curve that begins radius from either
// end of a side of length length; 0 on the straight part.
double pastCurve(double centre, int length, double radius)
{
    if (centre < radius)
        return radius - centre;
    if (centre > length - radius)
        return centre - (length - radius);
    return 0;
}

}  // namespace

qzRoundedBox::qzRoundedBox(const wxRect& rect, double radius)
    : m_rect(rect), m_radius(std::min(std::max(radius, 0.0), std::min(rect.width, rect.height) / 2.0))
{
}

unsigned char qzRoundedBox::shareAt(int column, int row) const
{
    const double dx = pastCurve(column + 0.5, m_rect.width, m_radius);
    const double dy = pastCurve(row + 0.5, m_rect.height, m_radius);
    // A pixel past the curve in at most one direction lies beside a straight edge or in the
    // middle, so it is full.
    if (dx == 0 || dy == 0)
        return 255;
    // The added half centres the one-pixel ramp on the curve. With radius 4, pixel (0, 1) has dx
    // 3.5 and dy 2.5, a distance of 4.30, so 0.20 of it counts and the result is 51; pixel (0, 0)
    // is 4.95 away and gives 0.
    const double inside = std::min(std::max(m_radius - std::sqrt(dx * dx + dy * dy) + 0.5, 0.0), 1.0);
    return static_cast<unsigned char>(inside * 255 + 0.5);
}

unsigned char qzRoundedBox::coverage(int x, int y) const
{
    if (!m_rect.Contains(x, y))
        return 0;
    return shareAt(x - m_rect.x, y - m_rect.y);
}

std::vector<unsigned char> qzRoundedBox::mask() const
{
    const int width = std::max(m_rect.width, 0), height = std::max(m_rect.height, 0);
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height, 255);
    // Only the corners' squares hold pixels partly inside.
    const int curved = std::min(static_cast<int>(std::ceil(m_radius)), width);
    for (int row = 0; row < height; ++row) {
        if (row >= curved && row < height - curved)
            continue;
        unsigned char* line = &pixels[static_cast<size_t>(row) * width];
        for (int column = 0; column < curved; ++column) {
            line[column] = shareAt(column, row);
            line[width - 1 - column] = shareAt(width - 1 - column, row);
        }
    }
    return pixels;
}

std::vector<unsigned char> qzRoundedBox::maskWithout(const qzRoundedBox& inner) const
{
    std::vector<unsigned char> pixels = mask();
    const std::vector<unsigned char> hole = inner.mask();
    const wxRect overlap = wxRect(m_rect).Intersect(inner.m_rect);
    for (int y = overlap.y; y < overlap.y + overlap.height; ++y) {
        // The masks differ in origin and row length, so the same pixel needs its own offset in
        // each.
        unsigned char* line = &pixels[static_cast<size_t>(y - m_rect.y) * m_rect.width + (overlap.x - m_rect.x)];
        const unsigned char* cut =
            &hole[static_cast<size_t>(y - inner.m_rect.y) * inner.m_rect.width + (overlap.x - inner.m_rect.x)];
        for (int x = 0; x < overlap.width; ++x)
            line[x] = static_cast<unsigned char>(std::max(line[x] - cut[x], 0));
    }
    return pixels;
}
