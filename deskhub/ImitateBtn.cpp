/*
 * Keeps up to three state pictures and draws the one for the current state at the stored position.
 * The pictures are loaded first, then SetPosition fixes the rectangle; Draw and the size getters
 * follow whatever state the owner has written.
 */
#include "deskhub/ImitateBtn.h"

#include "deskhub/ImageItem.h"

CImitateBtn::~CImitateBtn()
{
    for (Gdiplus::Bitmap*& image : images) {
        delete image;
        image = nullptr;
    }
}

bool CImitateBtn::LoadStateImage(int stateIndex, const wchar_t* path)
{
    return validState(stateIndex) && loadPicture(path, images[stateIndex]);
}

void CImitateBtn::SetPosition(int x, int y)
{
    // The rectangle, and with it the hit test, takes its size from picture 0 alone. Without that
    // picture it is empty and contains no point, so load before placing.
    const int width = images[0] ? static_cast<int>(images[0]->GetWidth()) : 0;
    const int height = images[0] ? static_cast<int>(images[0]->GetHeight()) : 0;
    rect = RECT{x, y, x + width, y + height};
}

void CImitateBtn::Draw(Gdiplus::Graphics& graphics)
{
    // The state is a public field, so a value out of range is possible and draws nothing.
    Gdiplus::Bitmap* image = validState(state) ? images[state] : nullptr;
    if (!image)
        return;
    const INT width = static_cast<INT>(image->GetWidth());
    const INT height = static_cast<INT>(image->GetHeight());
    graphics.DrawImage(image, Gdiplus::Rect(rect.left, rect.top, width, height), 0, 0, width, height,
                       Gdiplus::UnitPixel);
}

int CImitateBtn::GetWidth()
{
    Gdiplus::Bitmap* image = validState(state) ? images[state] : nullptr;
    return image ? static_cast<int>(image->GetWidth()) : 0;
}

int CImitateBtn::GetHeight()
{
    Gdiplus::Bitmap* image = validState(state) ? images[state] : nullptr;
    return image ? static_cast<int>(image->GetHeight()) : 0;
}

RECT CImitateBtn::GetRect() { return rect; }

int CImitateBtn::GetState() { return state; }
