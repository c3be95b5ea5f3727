#pragma once
// The action bar under the browser: buttons acting on the tiles of the group shown.

// Bits of the mask a group's operation mask gives (qzIGroup::getOperationMask).
enum EnumBrowserButton
{
    EBB_SELECT_ALL = 0x1,
    EBB_DESELECT_ALL = 0x2,
    EBB_ADD_TO_FAV = 0x4,
    EBB_DELETE = 0x8,
    EBB_DELETE_ALL = 0x10,
    EBB_CLOSE_ALL = 0x20,
    EBB_COPY = 0x40,
    EBB_MOVE = 0x80,
    EBB_CLOSE = 0x100,
    EBB_SHOW_SELECTED = 0x200,
    EBB_UPDATE = 0x400,
    EBB_VIEW_ALL = 0x800
};

class qzIBrowserControlBtOption
{
public:
    virtual ~qzIBrowserControlBtOption() {}
    // Shows exactly the buttons of the mask and ends a selected-only view.
    virtual void showButtons(int mask) = 0;
};
