#include "toolkit/qzSkinButtonMaker.h"

namespace {

qzSkinButtonMaker*& registeredMaker()
{
    static qzSkinButtonMaker* maker = nullptr;
    return maker;
}

}  // namespace

qzSkinButtonRequest::qzSkinButtonRequest(qzITransObject* parentObject, wxWindow* parent, const wxSize& size,
                                         const wxString& skin, const wxString& hoverSuffix,
                                         const wxString& disabledSuffix)
    : parentObject(parentObject),
      parent(parent),
      normal(skin + wxT("_normal.png")),
      hover(skin + hoverSuffix + wxT(".png")),
      pressed(skin + wxT("_down.png")),
      disabled(disabledSuffix.empty() ? wxString() : skin + disabledSuffix + wxT(".png")),
      size(size)
{
}

void setSkinButtonMaker(qzSkinButtonMaker* maker)
{
    registeredMaker() = maker;
}

wxWindow* makeSkinButton(const qzSkinButtonRequest& request)
{
    return registeredMaker() ? registeredMaker()->makeButton(request) : nullptr;
}
