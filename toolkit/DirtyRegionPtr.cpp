/*
 * Adds rectangles to the caller's repaint region, and does nothing when none was given.
 */
#include "toolkit/DirtyRegionPtr.h"

void DirtyRegionPtr::unionRect(int x, int y, int width, int height) const
{
    if (m_region)
        m_region->Union(x, y, width, height);
}

void DirtyRegionPtr::unionRect(const wxPoint& position, const wxSize& size) const
{
    unionRect(position.x, position.y, size.x, size.y);
}
