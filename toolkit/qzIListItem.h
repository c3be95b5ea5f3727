#pragma once

class wxWindow;
class qzITransObject;

// What a list needs of an item beyond its place: its window and paint object.
class qzIListItem
{
public:
    virtual wxWindow* getWindow() = 0;
    // Null when the item's window has no transparent object.
    virtual qzITransObject* getTransObject() = 0;
    // An item may ignore it.
    virtual void enableItem(bool enable) = 0;
    virtual void destroyItem() = 0;
};
