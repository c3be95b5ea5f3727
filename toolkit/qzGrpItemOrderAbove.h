#pragma once

class qzILayoutElement;

// True for a group item whose group is displayed after the given order.
class qzGrpItemOrderAbove
{
public:
    explicit qzGrpItemOrderAbove(int order) : m_order(order) {}
    bool operator()(qzILayoutElement* element) const;

private:
    int m_order;
};
