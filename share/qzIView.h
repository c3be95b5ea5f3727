#pragma once
// A widget's membership in a group, with its place in the group. Getters hand out borrowed pointers.
class qzWidget;
class qzObjectIns;
class qzIGroup;

class qzIView
{
public:
    virtual long AddRef() = 0;
    virtual long Release() = 0;

    virtual qzWidget* getWidget() = 0;
    // Null outside the desktop group.
    virtual qzObjectIns* getObjectIns() = 0;
    // Still valid after remove: the view holds its group.
    virtual qzIGroup* getGroup() = 0;
    // -1: none or anywhere.
    virtual long long getPosition() = 0;
    virtual void setPosition(long long position) = 0;
    // Writes the position; does nothing on a removed view.
    virtual bool save(bool notify) = 0;
    virtual bool isSameView(qzIView* other) = 0;
    // Memory only.
    virtual bool isSelected() = 0;
    virtual void setSelected(bool selected) = 0;
    virtual bool isValid() = 0;
    // Out of its group; the others keep their positions. A desktop view takes its instance with it.
    virtual bool remove() = 0;

protected:
    virtual ~qzIView() {}
};
