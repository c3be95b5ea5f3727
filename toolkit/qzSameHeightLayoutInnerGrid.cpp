/*
 * Lays out elements with one row height for the whole grid, where 0 means not yet known. A
 * relayout first measures the elements and stores the height, then hands a copy to the general
 * flow code. The height is read and written through virtual calls, so a derived grid can keep it
 * elsewhere.
 */
#include "toolkit/qzSameHeightLayoutInnerGrid.h"

#include <algorithm>

qzSameHeightLayoutInnerGrid::qzSameHeightLayoutInnerGrid() : m_rowHeight(0)
{
}

qzSameHeightLayoutInnerGrid::~qzSameHeightLayoutInnerGrid()
{
}

bool qzSameHeightLayoutInnerGrid::canFit(const wxSize& size)
{
    // The callee gets the address of a local copy, so testing a size cannot change the stored
    // height.
    int rowHeight = getRowHeight();
    return canFitWithRowHeight(size, &rowHeight);
}

int qzSameHeightLayoutInnerGrid::relayoutAt(int from, const wxPoint& start, int to, DirtyRegionPtr dirty,
                                            bool endBatch)
{
    return qzLayoutInnerGrid::relayoutAt(from, start, to, dirty, endBatch);
}

int qzSameHeightLayoutInnerGrid::relayout(int from, int to, DirtyRegionPtr dirty, bool endBatch)
{
    // updateRowHeight reads the last element once a height is known, which needs a non-empty list.
    if (!m_elements.empty())
        updateRowHeight();
    int rowHeight = getRowHeight();
    return relayoutCountingRows(from, to, dirty, endBatch, &rowHeight);
}

// Unknown: the tallest element; known: grown to the newest (last) element when taller.
void qzSameHeightLayoutInnerGrid::updateRowHeight()
{
    int height = getRowHeight();
    if (height == 0) {
        for (qzILayoutElement* element : m_elements)
            height = std::max(height, element->getSize().y);
    } else {
        height = std::max(height, m_elements.back()->getSize().y);
    }
    setRowHeight(height);
}

wxPoint qzSameHeightLayoutInnerGrid::getInsertPosition(int index)
{
    int n = getItemCount();
    if (n == 0 || index == 0 || index >= n)
        return getContentOrigin();
    // A negative index means after the last element. With a gap of 4, a previous element at x 10
    // and 30 wide gives x 44.
    qzILayoutElement* previous = m_elements[index < 0 ? n - 1 : index - 1];
    return previous->getPosition() + wxPoint(previous->getSize().x + m_horizontalGap, 0);
}

int qzSameHeightLayoutInnerGrid::getRowHeightAt(int)
{
    return getRowHeight();
}

void qzSameHeightLayoutInnerGrid::updateRowCounts()
{
    m_rowCounts.clear();
    runFlow(0, getItemCount(), DirtyRegionPtr(), true, &m_rowCounts, nullptr, m_elements);
}

void qzSameHeightLayoutInnerGrid::setRowHeight(int height)
{
    m_rowHeight = height;
}

int qzSameHeightLayoutInnerGrid::getRowHeight() const
{
    return m_rowHeight;
}
