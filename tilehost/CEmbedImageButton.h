#pragma once
// A three-state image button drawn into its window's back buffer: normal, hover and down, one picture
// file each. It keeps no picture in memory: each measurement and each draw reads the file.
#include <windows.h>

#include <string>

namespace Gdiplus {
class Graphics;
}

class CEmbedImageButton
{
public:
    enum State
    {
        Normal = 0,
        Hover = 1,
        Down = 2
    };

    CEmbedImageButton() = default;
    CEmbedImageButton(const std::wstring& normal, const std::wstring& hover, const std::wstring& down);

    // The rectangle becomes (x, y) and the normal picture's size.
    void placeAt(int x, int y);
    int imageWidth() const;
    int imageHeight() const;
    void draw(Gdiplus::Graphics& target) const;
    // Each answers whether the state changed (and the button must be redrawn).
    bool onMouseMove(POINT point);
    bool onPress(POINT point);
    // True for a click: a release inside the button that was pressed.
    bool onRelease(POINT point);
    const RECT& getRect() const { return m_rect; }
    int getState() const { return m_state; }

private:
    SIZE pictureSize(int state) const;
    bool contains(POINT point) const { return PtInRect(&m_rect, point) != 0; }

    std::wstring m_paths[3];
    RECT m_rect = {0, 0, 0, 0};
    int m_state = Normal;
};
