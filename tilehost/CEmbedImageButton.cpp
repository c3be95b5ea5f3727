/*
 * Tracks a button's state from pointer positions and paints the picture that belongs to it.
 * placeAt must run before the button can be hit, since its rectangle starts empty and takes its
 * size from the normal picture. The input methods change the state and report it; painting is left
 * to the caller, which then calls draw.
 */
#include "tilehost/CEmbedImageButton.h"
#include "tilehost/HostPictures.h"

#include <gdiplus.h>

#include <memory>

namespace {
std::unique_ptr<Gdiplus::Bitmap> readPicture(const std::wstring& path)
{
    return std::unique_ptr<Gdiplus::Bitmap>(loadPicture(path.c_str()));
}
}  // namespace

CEmbedImageButton::CEmbedImageButton(const std::wstring& normal, const std::wstring& hover, const std::wstring& down)
    : m_paths{normal, hover, down}
{
}

SIZE CEmbedImageButton::pictureSize(int state) const
{
    std::unique_ptr<Gdiplus::Bitmap> picture = readPicture(m_paths[state]);
    if (!picture)
        return SIZE{0, 0};
    return SIZE{static_cast<LONG>(picture->GetWidth()), static_cast<LONG>(picture->GetHeight())};
}

// At (3, 41) a 16 by 16 picture gives {3, 41, 19, 57}, and PtInRect leaves out x 19 and y 57. A
// picture that does not load gives an empty rectangle, which no point hits.
void CEmbedImageButton::placeAt(int x, int y)
{
    const SIZE size = pictureSize(Normal);
    m_rect = RECT{x, y, x + size.cx, y + size.cy};
}

int CEmbedImageButton::imageWidth() const
{
    return pictureSize(m_state).cx;
}

int CEmbedImageButton::imageHeight() const
{
    return pictureSize(m_state).cy;
}

void CEmbedImageButton::draw(Gdiplus::Graphics& target) const
{
    std::unique_ptr<Gdiplus::Bitmap> picture = readPicture(m_paths[m_state]);
    if (!picture)
        return;
    const int w = static_cast<int>(picture->GetWidth());
    const int h = static_cast<int>(picture->GetHeight());
    target.DrawImage(picture.get(), Gdiplus::Rect(m_rect.left, m_rect.top, w, h), 0, 0, w, h, Gdiplus::UnitPixel);
}

bool CEmbedImageButton::onMouseMove(POINT point)
{
    if (contains(point)) {
        // A pressed button stays Down while the pointer moves inside it. Leaving resets it to
        // Normal, so a release after coming back is no click.
        if (m_state != Normal)
            return false;
        m_state = Hover;
        return true;
    }
    if (m_state == Normal)
        return false;
    m_state = Normal;
    return true;
}

bool CEmbedImageButton::onPress(POINT point)
{
    if (!contains(point) || m_state == Down)
        return false;
    m_state = Down;
    return true;
}

bool CEmbedImageButton::onRelease(POINT point)
{
    if (!contains(point) || m_state != Down)
        return false;
    m_state = Hover;
    return true;
}
