#pragma once

#include "toolkit/qzILayoutElement.h"

#include <wx/region.h>

#include <memory>
#include <ostream>
#include <vector>

namespace layouttest {

// Where an element stands before any layout touched it.
const wxPoint kUnplaced(-999, -999);

// A plain element that records its moves.
class FakeElement : public qzILayoutElement
{
public:
    explicit FakeElement(const wxSize& size, const wxPoint& position = kUnplaced) : size(size), position(position) {}

    wxPoint getPosition() override { return position; }
    wxSize getSize() override { return size; }
    bool moveTo(const wxPoint& to, HDWP batch) override
    {
        position = to;
        ++moves;
        // The handle is only noted. The position has already changed above, whether or not a batch
        // is given.
        if (batch)
            ++batchedMoves;
        return true;
    }

    wxSize size;
    wxPoint position;
    int moves = 0;
    int batchedMoves = 0;
};

// Owns the elements of one case; layouts only point at them.
class Elements
{
public:
    Elements() {}
    explicit Elements(const std::vector<wxSize>& sizes) { add(sizes); }

    void add(const std::vector<wxSize>& sizes)
    {
        for (const wxSize& s : sizes)
            add(s);
    }
    FakeElement* add(const wxSize& size, const wxPoint& position = kUnplaced)
    {
        // Each element is allocated on its own, so the pointers given out stay valid when the
        // vector grows.
        owned.push_back(std::make_unique<FakeElement>(size, position));
        return owned.back().get();
    }
    std::vector<qzILayoutElement*> pointers() const
    {
        std::vector<qzILayoutElement*> out;
        for (const auto& e : owned)
            out.push_back(e.get());
        return out;
    }
    FakeElement* operator[](size_t i) const { return owned[i].get(); }
    size_t size() const { return owned.size(); }

    std::vector<std::unique_ptr<FakeElement>> owned;
};

inline std::vector<wxPoint> positionsOf(const std::vector<qzILayoutElement*>& elements)
{
    std::vector<wxPoint> out;
    for (qzILayoutElement* e : elements)
        out.push_back(e->getPosition());
    return out;
}

inline std::vector<wxSize> repeat(int count, const wxSize& size)
{
    return std::vector<wxSize>(count, size);
}

// The region covering the given rectangles.
inline wxRegion regionOf(const std::vector<wxRect>& rects)
{
    // No rectangles give an empty region.
    wxRegion region;
    for (const wxRect& r : rects)
        region.Union(r);
    return region;
}

} // namespace layouttest

// Stands outside the namespace because wxPoint does: googletest finds the operator through the
// type's own namespace and can then print points in failure messages.
inline std::ostream& operator<<(std::ostream& os, const wxPoint& p)
{
    return os << "(" << p.x << ", " << p.y << ")";
}
