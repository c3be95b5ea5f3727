#include "toolkit/qzSkinButtonMaker.h"

namespace {

qzSkinButtonMaker*& registeredMaker()
{
    static qzSkinButtonMaker* maker = nullptr;
    return maker;
}

}  // namespace

void setSkinButtonMaker(qzSkinButtonMaker* maker)
{
    registeredMaker() = maker;
}

wxWindow* makeSkinButton(const qzSkinButtonRequest& request)
{
    return registeredMaker() ? registeredMaker()->makeButton(request) : nullptr;
}
