#pragma once

#include <string>

class qzILayoutElement;

// True for a group item whose group has the given name.
class qzGrpItemNameEquals
{
public:
    explicit qzGrpItemNameEquals(const std::wstring& name) : m_name(name) {}
    bool operator()(qzILayoutElement* element) const;

private:
    std::wstring m_name;
};
