#pragma once

// An item that shows whether it is selected.
class qzISelectedItem
{
public:
    virtual ~qzISelectedItem() {}
    // Shows the item selected or not (a check box ticked or cleared, and refreshed).
    virtual void setSelected(bool selected) = 0;
    // What the item shows.
    virtual bool isSelected() = 0;
    // Brings what the item shows in line with the selection stored behind it.
    virtual void onSelectionChanged() = 0;
};
