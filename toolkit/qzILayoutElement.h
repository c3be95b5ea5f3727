#pragma once

#include <wx/gdicmn.h>
#include <wx/msw/wrapwin.h>

// Anything a layout can place.
class qzILayoutElement
{
public:
    virtual ~qzILayoutElement() {}

    // Top-left corner in the client coordinates of the window holding the list.
    virtual wxPoint getPosition() = 0;
    virtual wxSize getSize() = 0;
    // Moves without resizing; with a batch handle the move joins that deferred batch.
    virtual bool moveTo(const wxPoint& position, HDWP batch) = 0;
};
