#pragma once

class qzIGroup;
class qzILayoutElement;

// An item that stands for a widget group.
class qzIGrpItem
{
public:
    // Null when the item has no group.
    virtual qzIGroup* getGroup() = 0;
};

// The group of an element that is a group item, else null.
qzIGroup* qzGroupOfElement(qzILayoutElement* element);
