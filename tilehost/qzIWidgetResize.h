#pragma once
// What the resize grips ask of a widget window while a corner is dragged.

class qzIWidgetResize
{
public:
    virtual ~qzIWidgetResize() = default;
    // store: remember the page's scroll sizes and offsets. size (two ints, width then height, may be null):
    // the stored scroll sizes when storing, else the page's client size.
    virtual void storeScroll(bool store, int* size) = 0;
    // Moves the top-left corner; the page stays where it is on the screen (a crop).
    virtual void resizeTopLeft(int dx, int dy) = 0;
    // Grows the window, keeping its top-left corner and the page's scroll position.
    virtual void resizeBottomRight(int dx, int dy) = 0;
};
