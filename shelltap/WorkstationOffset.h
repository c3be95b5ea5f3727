#pragma once
// Items and windows of other workstations lie whole widths to the side of the screen: the place on the screen that
// one at x has on its own workstation.
inline int placeOnScreen(int x, int width)
{
    const int workstation = x >= 0 ? x / width : -((-x + width - 1) / width);  // rounded towards minus infinity
    return x - workstation * width;
}
