/*
 * Makes the scroll buttons of a vertical list with the given button maker, and gives each a drop
 * target if the program has set a maker for those. The two create methods differ only in the skin
 * name.
 */
#include "toolkit/qzCategorySelectionList.h"

#include <wx/dnd.h>

namespace {

qzCategorySelectionList::DropTargetMaker& dropTargetMaker()
{
    // One maker serves all lists; as a local static it is built on first use, so it can be set
    // even during static start-up.
    static qzCategorySelectionList::DropTargetMaker maker;
    return maker;
}

}  // namespace

qzCategorySelectionList::qzCategorySelectionList(qzITransObject* parentObject, bool transparent, wxWindow* parent,
                                                 wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                                 const wxString& name, int features, qzSkinButtonMaker& buttons)
    : qzVerticalBtList(parentObject, transparent, parent, id, pos, size, style, name, features), m_buttons(buttons)
{
}

// Only buttons made after this call get the new maker's drop target.
void qzCategorySelectionList::setDropTargetMaker(DropTargetMaker maker)
{
    dropTargetMaker() = maker;
}

wxWindow* qzCategorySelectionList::createScrollUpButton()
{
    return createScrollButton(wxT("btnScrollUp"));
}

wxWindow* qzCategorySelectionList::createScrollDownButton()
{
    return createScrollButton(wxT("btnScrollDown"));
}

wxWindow* qzCategorySelectionList::createScrollButton(const wxString& skin)
{
    qzSkinButtonRequest request(this, this, wxSize(kButtonWidth, kButtonHeight), skin, wxT("_hover"),
                                wxT("_disable"));
    request.bitmapAlignment = 36;  // the arrow stays centred at its own size when the button is widened
    wxWindow* button = m_buttons.makeButton(request);
    if (!button)
        return nullptr;
    if (dropTargetMaker())
        button->SetDropTarget(dropTargetMaker()(button));
    button->Hide();
    return button;
}
