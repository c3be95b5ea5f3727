#pragma once
// Makes a toolkit control an item of the layout lists. I is the list-item interface the item offers;
// L the level of it built here (I itself, or a base of I whose further operations a derived class adds).
// Selection does nothing until a derived class says otherwise.
#include <type_traits>
#include <wx/valtext.h>

#include "toolkit/qzILayoutListItem.h"

template <class C, class I, class L = I>
class qzNewListItemControl : public C, public I
{
    static_assert(std::is_base_of<L, I>::value, "the level is one of the interface's own");

public:
    qzNewListItemControl(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id)
        : C(parentObject, transparent, parent, id, wxNullBitmap, wxDefaultPosition, wxDefaultSize, 0,
            wxDefaultValidator, wxT("qzBitmapButton"))
    {
    }

    wxPoint getPosition() override { return C::GetPosition(); }
    wxSize getSize() override { return C::GetSize(); }
    bool moveTo(const wxPoint& position, HDWP batch) override { return qzMoveWindowTo(this, position, batch); }

    wxWindow* getWindow() override { return this; }
    qzITransObject* getTransObject() override { return static_cast<qzTransChild*>(this); }
    void enableItem(bool enable) override { C::Enable(enable); }
    void destroyItem() override { C::Destroy(); }

    void setSelected(bool) {}
    bool isSelected() { return false; }
    void onSelectionChanged() {}
};
