#pragma once
// A control that grows by its margins while the mouse is over it, or while a caller holds it enlarged.
class qzIEnlargeControl
{
public:
    virtual bool isEnlarged() = 0;
    virtual bool isMouseOver() = 0;
    virtual bool setEnlarged(bool on) = 0;

protected:
    ~qzIEnlargeControl() = default;
};
