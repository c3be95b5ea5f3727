#pragma once

class qzIView;

// Orders views by their position in the group.
class qzViewPositionLess
{
public:
    bool operator()(qzIView* a, qzIView* b) const;
};
