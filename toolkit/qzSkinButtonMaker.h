#pragma once
// Where the layered frames and the vertical lists get their skinned buttons: the maker each of them is
// given, the toolkit's own bitmap buttons unless the program passes another; a maker that makes nothing
// leaves those windows without the buttons.
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxWindow;
class qzITransObject;

struct qzSkinButtonRequest
{
    // Skin names are the base name plus each state's suffix and ".png".
    qzSkinButtonRequest(qzITransObject* parentObject, wxWindow* parent, const wxSize& size, const wxString& skin,
                        const wxString& hoverSuffix, const wxString& disabledSuffix);

    qzITransObject* parentObject = nullptr;
    wxWindow* parent = nullptr;
    // Skin file names in the toolkit's image folder; an empty name leaves that state without a picture.
    wxString normal;
    wxString hover;
    wxString pressed;
    wxString disabled;
    wxSize size;
    int bitmapAlignment = 9;  // the renderer's alignment flags: 9 fills the button, 36 centres the picture
};

class qzSkinButtonMaker
{
public:
    virtual ~qzSkinButtonMaker() {}
    // A transparent, clickable child of request.parent (wxEVT_BUTTON on click), or null.
    virtual wxWindow* makeButton(const qzSkinButtonRequest& request) = 0;
};

// The toolkit's own bitmap buttons; each skin picture is loaded once per process.
qzSkinButtonMaker& skinnedButtonMaker();
