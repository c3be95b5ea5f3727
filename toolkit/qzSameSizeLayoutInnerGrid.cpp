/*
 * Answers fit and row-count questions by arithmetic on equal cells instead of running the flow.
 * The cell size doubles as the mode switch: canFit and both relayout methods look at it and pass
 * the call to the matching base grid. setCellSize must run first, since it works out the columns,
 * rows and capacity that the other methods read.
 */
#include "toolkit/qzSameSizeLayoutInnerGrid.h"

qzSameSizeLayoutInnerGrid::qzSameSizeLayoutInnerGrid() : m_columns(0), m_rows(0), m_capacity(0), m_cellSize(0, 0)
{
}

qzSameSizeLayoutInnerGrid::~qzSameSizeLayoutInnerGrid()
{
}

void qzSameSizeLayoutInnerGrid::setCellSize(const wxSize& size)
{
    wxSize client = getClientSize();
    // Without a known client size nothing can be counted. Capacity -1 makes the fixed-cell test in
    // canFit fail for any item count, and m_cellSize keeps its former value.
    if (client.x == -1 || client.y == -1) {
        m_columns = 0;
        m_rows = 0;
        m_capacity = -1;
        return;
    }
    std::vector<int> rowCounts;
    m_capacity = countFixedCells(wxPoint(m_margins.left, m_margins.top), size, client, m_horizontalGap,
                                 m_verticalGap, true, m_partialRow, rowCounts, m_alignment);
    if (!rowCounts.empty())
        m_columns = rowCounts.front();
    m_rows = static_cast<int>(rowCounts.size());
    m_cellSize = size;
}

bool qzSameSizeLayoutInnerGrid::canFit(const wxSize& size)
{
    if (isGeneralGrid())
        return qzLayoutInnerGrid::canFit(size);
    if (m_cellSize.y == -1)
        return qzSameHeightLayoutInnerGrid::canFit(size);
    return size == m_cellSize && getItemCount() < m_capacity;
}

int qzSameSizeLayoutInnerGrid::relayoutAt(int from, const wxPoint& start, int to, DirtyRegionPtr dirty,
                                          bool endBatch)
{
    if (isGeneralGrid())
        return qzLayoutInnerGrid::relayoutAt(from, start, to, dirty, endBatch);
    return qzSameHeightLayoutInnerGrid::relayoutAt(from, start, to, dirty, endBatch);
}

int qzSameSizeLayoutInnerGrid::relayout(int from, int to, DirtyRegionPtr dirty, bool endBatch)
{
    // The same-height relayout would store a measured height in m_cellSize.y, and the grid would
    // then stop being a general one.
    if (isGeneralGrid())
        return qzLayoutInnerGrid::relayout(from, to, dirty, endBatch);
    return qzSameHeightLayoutInnerGrid::relayout(from, to, dirty, endBatch);
}

void qzSameSizeLayoutInnerGrid::updateRowCounts()
{
    if (m_columns == 0 || m_rows == 0)
        return;
    m_rowCounts.clear();
    // With 4 columns, 3 rows and 10 items the counts become 4, 4, 2. With 15 items they are 4, 4,
    // 4, and the 3 items beyond the page are not counted.
    int remaining = getItemCount();
    // An empty page has no rows.
    for (int row = 0; row < m_rows && remaining > 0; ++row) {
        if (m_columns >= remaining) {
            m_rowCounts.push_back(remaining);
            break;
        }
        m_rowCounts.push_back(m_columns);
        remaining -= m_columns;
    }
}

void qzSameSizeLayoutInnerGrid::setRowHeight(int height)
{
    m_cellSize.y = height;
}

int qzSameSizeLayoutInnerGrid::getRowHeight() const
{
    return m_cellSize.y;
}
