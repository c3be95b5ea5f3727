#pragma once
// The panel that holds a vertical list's items: a free flow list laying them out, painting nothing
// itself. It fills in the index of its items' events and hands them to the vertical list.
#include "toolkit/qzLayoutInnerList.h"
#include "toolkit/qzTransPanel.h"

class qzListEvent;
class qzListFormatEvent;

class qzVerticalInnerList : public qzTransPanel, public qzLayoutInnerList
{
public:
    qzVerticalInnerList(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                        const wxPoint& pos, const wxSize& size, long style, const wxString& name, int features);

    // Also refreshes the whole panel.
    bool takeItems(qzLayoutElementVector& out) override;

protected:
    // A new client size becomes the layout size.
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void onItemActivated(qzListEvent& event);
    void onItemFormat(qzListFormatEvent& event);
    void passToParent(qzListEvent& event);
};
