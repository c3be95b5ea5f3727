#pragma once
// What an edge auto-hide object tells about its window: the edge it is docked to and whether it is hidden.

class qzAutoHideStatusHelper
{
public:
    enum EnumAttachedEdge
    {
        EAE_NONE = 0,
        EAE_LEFT = 1,
        EAE_TOP = 2,
        EAE_RIGHT = 3,
        EAE_BOTTOM = 4
    };

    virtual ~qzAutoHideStatusHelper() {}
    int getAttachedEdge() const { return m_edge; }
    bool isHidden() const { return m_hidden; }

protected:
    int m_edge = EAE_NONE;
    bool m_hidden = false;
};
