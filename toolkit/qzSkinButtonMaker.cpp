#include "toolkit/qzSkinButtonMaker.h"

#include "toolkit/qzBitmapLabelButton.h"
#include "toolkit/qzSkinImage.h"

namespace {

// The toolkit's own buttons. A plain bitmap button can only stretch its picture over itself, so any
// other placement takes the label button, which places the picture through the renderer.
class qzBitmapSkinButtonMaker : public qzSkinButtonMaker
{
public:
    wxWindow* makeButton(const qzSkinButtonRequest& request) override
    {
        const wxBitmap normal = skinPicture(request.normal);
        qzBitmapButton* button;
        if (request.bitmapAlignment == kFillAlignment) {
            button = new qzBitmapButton(request.parentObject, true, request.parent, wxID_ANY, normal,
                                        wxDefaultPosition, request.size, 0, wxDefaultValidator, wxT("qzBitmapButton"));
        } else {
            qzBitmapLabelButton* label =
                new qzBitmapLabelButton(request.parentObject, true, request.parent, wxID_ANY, normal,
                                        wxDefaultPosition, request.size, 0, wxDefaultValidator, wxT("qzBitmapButton"));
            label->setBitmapAlignment(request.bitmapAlignment);
            button = label;
        }
        setPicture(button, request.hover, &wxBitmapButton::SetBitmapCurrent);
        setPicture(button, request.pressed, &wxBitmapButton::SetBitmapPressed);
        setPicture(button, request.disabled, &wxBitmapButton::SetBitmapDisabled);
        return button;
    }

private:
    static const int kFillAlignment = 9;

    static wxBitmap skinPicture(const wxString& name)
    {
        return name.empty() ? wxBitmap() : loadSkinImage(name, wxBITMAP_TYPE_PNG);
    }
    // A state whose picture is missing keeps none, so the button falls back to its normal picture.
    static void setPicture(qzBitmapButton* button, const wxString& name,
                           void (wxBitmapButton::*set)(const wxBitmapBundle&))
    {
        const wxBitmap picture = skinPicture(name);
        if (picture.IsOk())
            (button->*set)(picture);
    }
};

qzSkinButtonMaker& builtInMaker()
{
    static qzBitmapSkinButtonMaker maker;
    return maker;
}

qzSkinButtonMaker*& registeredMaker()
{
    static qzSkinButtonMaker* maker = &builtInMaker();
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
    registeredMaker() = maker ? maker : &builtInMaker();
}

wxWindow* makeSkinButton(const qzSkinButtonRequest& request)
{
    return registeredMaker()->makeButton(request);
}
