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
    // False when the move failed. With a batch, false also means the batch is gone (freed
    // or already ended): the caller must not use it again and moves the elements itself.
    virtual bool moveTo(const wxPoint& position, HDWP batch) = 0;
};
