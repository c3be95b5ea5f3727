/*
 * Turns a page count, a current page and a cell count into a row of pager buttons. Page changes
 * and clicks first move the current page, then lay the row out again only when a button must
 * appear or go, or the page leaves the numbers on view. The group clicks move the numbers and
 * leave the current page alone.
 */
#include "manager/gallery/model/PagerModel.h"
#include <algorithm>

void PagerModel::setCapacity(int cells)
{
    // Zero or less when there are six cells or fewer, and then nothing is laid out. The row keeps
    // its old layout until the next one is made.
    m_numberCount = cells - FixedButtons;
}

void PagerModel::setPageCount(int count)
{
    const int oldCount = m_count;
    // Stored before the clamp, since setCurrentPage compares with the new last page: cut from 5
    // pages to 3 while on page 4, it goes to page 2.
    m_count = count;
    if (m_current >= count)
        setCurrentPage(count - 1);
    // Pages came back after there were none: without this the first number would stay unselected and
    // the first and previous buttons shown until a turn.
    if (count > 0 && m_current < 0)
        m_current = 0;
    // A full row changes only when its end is touched: with five numbers from page 0, growing from
    // 5 pages to 6 needs a next-group button, while 8 to 9 skips the layout.
    if (shownNumbers() != m_numberCount || oldCount - 1 == lastNumberPage() || count - 1 < lastNumberPage())
        update();
}

void PagerModel::setCurrentPage(int page)
{
    if (m_count == 0) {
        // The row stays as it was; nothing is selected.
        m_current = -1;
        return;
    }
    if (page == m_current)
        return;
    // Worked out before m_current changes, because leaving the first or last page alters the fixed
    // buttons as much as reaching it does, even within one group.
    const bool endsInvolved = m_current == 0 || m_current == lastPage() || page == 0 || page == lastPage();
    m_current = page;
    if (!endsInvolved && page >= m_first && page <= lastNumberPage())
        return;
    update();
}

void PagerModel::update()
{
    if (m_numberCount <= 0 || m_count <= 0)
        return;
    // With five numbers, page 7 is in group 1, pages 5 to 9; an unselected -1 counts as page 0.
    const int group = std::max(m_current, 0) / m_numberCount;
    layoutRow(group * m_numberCount, (group + 1) * m_numberCount);
}

void PagerModel::layoutRow(int first, int end)
{
    m_first = first;
    m_row.clear();
    if (m_current != 0) {
        m_row.push_back({FirstPage, -1});
        m_row.push_back({PreviousPage, -1});
    }
    if (first >= 1)
        m_row.push_back({PreviousGroup, -1});
    for (int page = first; page < std::min(end, m_count); ++page)
        m_row.push_back({Number, page});
    if (end < m_count)
        m_row.push_back({NextGroup, -1});
    if (m_count != m_current + 1) {
        m_row.push_back({NextPage, -1});
        m_row.push_back({LastPage, -1});
    }
    ++m_layouts;
}

int PagerModel::shownNumbers() const
{
    return static_cast<int>(std::count_if(m_row.begin(), m_row.end(), [](const Entry& e) { return e.kind == Number; }));
}

int PagerModel::clickNumber(int page)
{
    setCurrentPage(page);
    return m_current;
}

int PagerModel::clickFirst()
{
    m_current = 0;
    update();
    return m_current;
}

int PagerModel::clickPrevious()
{
    const int old = m_current;
    m_current = std::max(m_current - 1, 0);
    // Leaving the last page brings the next and last buttons back, so the old page matters too.
    if (m_current == 0 || m_current < m_first || old == lastPage())
        update();
    return m_current;
}

int PagerModel::clickNext()
{
    const int old = m_current;
    m_current = std::min(m_current + 1, std::max(lastPage(), 0));
    if (m_current == lastPage() || m_current > lastNumberPage() || old == 0)
        update();
    return m_current;
}

int PagerModel::clickLast()
{
    m_current = std::max(lastPage(), 0);
    update();
    return m_current;
}

void PagerModel::clickPreviousGroup()
{
    if (m_numberCount <= 0 || m_first < 1)
        return;
    // The max stops a first page of 3 with five numbers at 0 instead of -2.
    const int first = std::max(m_first - m_numberCount, 0);
    layoutRow(first, first + m_numberCount);
}

void PagerModel::clickNextGroup()
{
    // The next group must start on an existing page: with 10 pages and 9 as the last number,
    // nothing happens.
    if (m_numberCount <= 0 || lastNumberPage() + 1 >= m_count)
        return;
    layoutRow(lastNumberPage() + 1, lastNumberPage() + 1 + m_numberCount);
}
