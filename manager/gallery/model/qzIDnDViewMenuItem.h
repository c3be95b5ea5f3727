#pragma once
// A menu row's look during a group drag: a dashed frame while dragged, a line while a drop would land below it.
class qzIDnDViewMenuItem
{
public:
    virtual ~qzIDnDViewMenuItem() {}
    // Both store the flag, repaint the row and return true.
    virtual bool setDragging(bool dragging) = 0;
    virtual bool setDropHighlight(bool highlight) = 0;
    virtual bool isDragging() = 0;
    virtual bool isDropHighlight() = 0;
};
