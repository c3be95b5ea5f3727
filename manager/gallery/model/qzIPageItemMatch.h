#pragma once
// A reference-counted test over tiles, by which the browser filters what it shows. A new object's
// count of 1 belongs to its creator; release deletes the object when the count reaches 0.
class qzIPageItemView;

class qzIPageItemMatch
{
public:
    virtual ~qzIPageItemMatch() {}
    // Both return the count after the change; release returns 0 once the object is gone.
    virtual long addRef() = 0;
    virtual long release() = 0;
    virtual bool matches(qzIPageItemView* item) = 0;
};
