#pragma once
// What an object that keeps its own paint buffer tells the paint framework about it.
#include <wx/gdicmn.h>

class wxWindow;

class qzIBufferObject
{
public:
    virtual ~qzIBufferObject() {}
    // Size of the own buffer to allocate.
    virtual wxSize getSize() = 0;
    // Position of window's client origin in this object's client coordinates.
    virtual wxPoint getOffsetIn(wxWindow* window) = 0;
    // Client position that the own buffer's top-left pixel shows.
    virtual wxPoint getScrollOffset() = 0;
    // Part of the client area the buffer represents; requests passed to children are clipped to it.
    virtual wxRect getRect() = 0;
};
