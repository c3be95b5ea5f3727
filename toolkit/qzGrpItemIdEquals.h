#pragma once

class qzILayoutElement;

// True for a group item whose group has the given database id.
class qzGrpItemIdEquals
{
public:
    explicit qzGrpItemIdEquals(int id) : m_id(id) {}
    bool operator()(qzILayoutElement* element) const;

private:
    int m_id;
};
