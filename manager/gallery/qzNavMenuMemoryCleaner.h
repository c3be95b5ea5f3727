#pragma once
// Keeps the pages all rows of the navigation menu hold under a limit: above it the inactive rows give
// their pages back, those activated longest ago first, and build them again at their next activation.
class qzINavMenu;

class qzNavMenuMemoryCleaner
{
public:
    static const int Limits[3];

    // 0, 1 or 2: limits of 25, 50 and 100 pages; others are ignored.
    void setLevel(int level);
    int getLevel() const { return m_level; }
    int limit() const { return Limits[m_level]; }
    void cleanup(qzINavMenu& menu, unsigned long now);

private:
    int m_level = 1;
};
