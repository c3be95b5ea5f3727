#pragma once
// A vertical list whose scroll buttons come from the skinned button maker it is given (see
// qzSkinButtonMaker), made when the list first needs them: the maker outlives the list. Dragging a group
// over a scroll button scrolls the list: the program gives each button its drop target.
#include <functional>

#include "toolkit/qzSkinButtonMaker.h"
#include "toolkit/qzVerticalBtList.h"

class wxDropTarget;

class qzCategorySelectionList : public qzVerticalBtList
{
public:
    qzCategorySelectionList(qzITransObject* parentObject, bool transparent, wxWindow* parent,
                            wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                            const wxSize& size = wxDefaultSize, long style = 0,
                            const wxString& name = wxT("qzCategorySelectionList"),
                            int features = ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR,
                            qzSkinButtonMaker& buttons = skinnedButtonMaker());

    // Makes the drop target of one scroll button; the button owns it. Without one the buttons take no drops.
    typedef std::function<wxDropTarget*(wxWindow* button)> DropTargetMaker;
    static void setDropTargetMaker(DropTargetMaker maker);

    static const int kButtonWidth = 50;
    static const int kButtonHeight = 18;

protected:
    wxWindow* createScrollUpButton() override;
    wxWindow* createScrollDownButton() override;

private:
    wxWindow* createScrollButton(const wxString& skin);

    qzSkinButtonMaker& m_buttons;
};
