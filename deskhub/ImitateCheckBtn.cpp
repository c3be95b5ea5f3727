/*
 * Holds two face pictures and copies the chosen one into all three state images, which the base
 * class then draws. LoadFace has to come first, since SetFace makes the copies; loading a face
 * does not by itself change what is drawn.
 */
#include "deskhub/ImitateCheckBtn.h"

#include "deskhub/ExitErrorCode.h"
#include "deskhub/ImageItem.h"

CImitateCheckBtn::~CImitateCheckBtn()
{
    for (Gdiplus::Bitmap*& picture : faces) {
        delete picture;
        picture = nullptr;
    }
}

bool CImitateCheckBtn::LoadFace(const wchar_t* path, int index)
{
    return index >= 0 && index < 2 && loadPicture(path, faces[index]);
}

bool CImitateCheckBtn::LoadStateImage(int stateIndex, const wchar_t*)
{
    if (!validState(stateIndex))
        return false;
    delete images[stateIndex];
    images[stateIndex] = nullptr;
    Gdiplus::Bitmap* source = face >= 0 && face < 2 ? faces[face] : nullptr;
    // Each state gets its own clone, so the base destructor can delete the images and this class
    // the faces without deleting a bitmap twice. The 24-bit format drops the alpha channel.
    if (source)
        images[stateIndex] = source->Clone(0, 0, static_cast<INT>(source->GetWidth()),
                                           static_cast<INT>(source->GetHeight()), PixelFormat24bppRGB);
    if (!images[stateIndex] || images[stateIndex]->GetLastStatus() != Gdiplus::Ok) {
        delete images[stateIndex];
        images[stateIndex] = nullptr;
        setExitErrorCode(111);
        return false;
    }
    return true;
}

bool CImitateCheckBtn::SetFace(int index)
{
    if (index < 0 || index > 1)
        return false;
    // Set before the loop, because LoadStateImage reads it to pick its source.
    face = index;
    for (int stateIndex = 0; stateIndex < 3; ++stateIndex)
        if (!LoadStateImage(stateIndex, nullptr))
            return false;
    return true;
}
