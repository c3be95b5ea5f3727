#pragma once
// A two-faced imitation button (ticked or not); all three states show the current face.
#include "deskhub/ImitateBtn.h"

class CImitateCheckBtn : public CImitateBtn
{
public:
    CImitateCheckBtn() = default;
    ~CImitateCheckBtn() override;

    // The path is not used: the state's image becomes an opaque copy of the current face.
    bool LoadStateImage(int state, const wchar_t* path) override;
    bool LoadFace(const wchar_t* path, int index);
    bool SetFace(int index);
    int GetFace() const { return face; }

private:
    Gdiplus::Bitmap* faces[2] = {nullptr, nullptr};
    int face = 1;
};
