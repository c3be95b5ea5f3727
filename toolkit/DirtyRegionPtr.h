#pragma once

#include <wx/region.h>

// The caller's repaint region, or nothing. Passed by value to every layout operation.
class DirtyRegionPtr
{
public:
    DirtyRegionPtr(wxRegion* region = nullptr) : m_region(region) {}

    wxRegion* get() const { return m_region; }
    void unionRect(int x, int y, int width, int height) const;
    void unionRect(const wxPoint& position, const wxSize& size) const;

private:
    wxRegion* m_region;
};
