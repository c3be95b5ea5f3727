#include "toolkit/qzLayoutInnerGrid.h"

#include "toolkit/qzConstSizeObject.h"
#include "toolkit/qzGridOutOfBoundaryException.h"

qzILayoutElement* qzLayoutInnerGrid::ColumnProxy::operator[](int row) const
{
    int index = m_grid.indexAt(m_column, row);
    if (index == NOT_FOUND)
        throw qzGridOutOfBoundaryException(L"qzLayoutInnerGrid access a invalid row or column number", QZ_SOURCE_FILE,
                                           __LINE__);
    return m_grid.getItem(index);
}

qzLayoutInnerGrid::qzLayoutInnerGrid() : qzLayoutInnerList(LIST_GRID)
{
}

qzLayoutInnerGrid::~qzLayoutInnerGrid()
{
}

void qzLayoutInnerGrid::setSize(const wxSize& size)
{
    qzLayoutInnerList::setSize(size);
    updateRowCounts();
}

bool qzLayoutInnerGrid::canFit(const wxSize& size)
{
    return canFitWithRowHeight(size, nullptr);
}

// The probe continues the last row after its last element, else tries a new row.
bool qzLayoutInnerGrid::canFitWithRowHeight(const wxSize& size, const int* knownRowHeight)
{
    qzConstSizeObject probe(size);
    qzLayoutElementVector withProbe(m_elements);
    withProbe.push_back(&probe);
    int n = getItemCount();
    return runFlow(n, n + 1, DirtyRegionPtr(), true, nullptr, knownRowHeight, withProbe) == 1;
}

int qzLayoutInnerGrid::relayoutAt(int from, const wxPoint& start, int to, DirtyRegionPtr dirty, bool endBatch)
{
    if (m_elements.empty()) {
        m_rowCounts.clear();
        leaveBatchIf(endBatch);
        return 0;
    }
    truncateRowCounts(from);
    int settled = flowAt(from, start, to, dirty, &m_rowCounts);
    leaveBatchIf(endBatch);
    return settled;
}

int qzLayoutInnerGrid::relayout(int from, int to, DirtyRegionPtr dirty, bool endBatch)
{
    return relayoutCountingRows(from, to, dirty, endBatch, nullptr);
}

int qzLayoutInnerGrid::relayoutCountingRows(int from, int to, DirtyRegionPtr dirty, bool endBatch,
                                            const int* knownRowHeight)
{
    if (m_elements.empty()) {
        // An emptied grid has no rows left to count.
        m_rowCounts.clear();
        leaveBatchIf(endBatch);
        return 0;
    }
    // A negative start lays out everything, so the counts restart from the first row.
    if (from < 0)
        from = 0;
    truncateRowCounts(from);
    int settled = runFlow(from, to, dirty, false, &m_rowCounts, knownRowHeight, m_elements);
    leaveBatchIf(endBatch);
    return settled;
}

void qzLayoutInnerGrid::updateRowCounts()
{
}

// Keeps the counts of the rows that hold the elements before index. The walk is right
// whatever changed before: lowering the last row by one at the end is not, once a batch
// removed or appended and removed several elements there.
void qzLayoutInnerGrid::truncateRowCounts(int index)
{
    if (index < 0)
        return;
    int sum = 0;
    for (size_t r = 0; r < m_rowCounts.size(); ++r) {
        if (sum + m_rowCounts[r] >= index) {
            m_rowCounts[r] = index - sum;
            m_rowCounts.resize(r + 1);
            return;
        }
        sum += m_rowCounts[r];
    }
}

bool qzLayoutInnerGrid::takeItems(qzLayoutElementVector& out)
{
    qzLayoutInnerList::takeItems(out);
    m_rowCounts.clear();
    return true;
}

void qzLayoutInnerGrid::justifyLastRow(DirtyRegionPtr dirty)
{
    if (!m_justify)
        return;
    // The stopper cannot fit the last row, so that row closes and is spread. Partial rows
    // stay off for it: the stopper itself must never be placed.
    qzConstSizeObject stopper(wxSize(10000, 10000));
    qzLayoutElementVector withStopper(m_elements);
    withStopper.push_back(&stopper);
    int n = getItemCount();
    flowLayoutRange(withStopper, getContentOrigin(), m_horizontalGap, m_verticalGap, getClientSize(), dirty, true,
                    m_alignment, 0, n + 1, n, true, false, false, nullptr, nullptr);
}

int qzLayoutInnerGrid::getRowItemCount(int row) const
{
    return (row < 0 || row >= getRowCount()) ? 0 : m_rowCounts[row];
}

int qzLayoutInnerGrid::indexAt(int column, int row) const
{
    if (row < 0 || row >= getRowCount() || column < 0 || column >= m_rowCounts[row])
        return NOT_FOUND;
    int index = column;
    for (int r = 0; r < row; ++r)
        index += m_rowCounts[r];
    return index;
}
