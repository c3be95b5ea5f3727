#include "toolkit/qzSkinButtonMaker.h"

#include <map>
#include <wx/module.h>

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
    void forgetPictures() { m_pictures.clear(); }

private:
    static const int kFillAlignment = 9;

    // Every window that has these buttons shares their pictures.
    wxBitmap skinPicture(const wxString& name)
    {
        if (name.empty())
            return wxBitmap();
        const auto known = m_pictures.find(name);
        if (known != m_pictures.end())
            return known->second;
        const wxBitmap picture = loadSkinImage(name, wxBITMAP_TYPE_PNG);
        if (picture.IsOk())
            m_pictures[name] = picture;
        return picture;
    }
    // A state whose picture is missing keeps none, so the button falls back to its normal picture.
    void setPicture(qzBitmapButton* button, const wxString& name, void (wxBitmapButton::*set)(const wxBitmapBundle&))
    {
        const wxBitmap picture = skinPicture(name);
        if (picture.IsOk())
            (button->*set)(picture);
    }

    std::map<wxString, wxBitmap> m_pictures;
};

qzBitmapSkinButtonMaker& builtInMaker()
{
    static qzBitmapSkinButtonMaker maker;
    return maker;
}

// The pictures are GDI bitmaps: they go while wx still runs, not with the process's statics.
class SkinButtonPicturesModule : public wxModule
{
public:
    bool OnInit() override { return true; }
    void OnExit() override { builtInMaker().forgetPictures(); }

private:
    wxDECLARE_DYNAMIC_CLASS(SkinButtonPicturesModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(SkinButtonPicturesModule, wxModule);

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

qzSkinButtonMaker& skinnedButtonMaker()
{
    return builtInMaker();
}
