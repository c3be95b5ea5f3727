#pragma once

#include "toolkit/qzSameHeightLayoutInnerGrid.h"

// A grid of equal cells that knows its columns, rows and cells per page. A cell size of
// (-1, -1) makes it a general grid, a cell height of -1 a same-height grid.
class qzSameSizeLayoutInnerGrid : public qzSameHeightLayoutInnerGrid
{
public:
    qzSameSizeLayoutInnerGrid();

    ~qzSameSizeLayoutInnerGrid() override;
    bool canFit(const wxSize& size) override;
    int relayoutAt(int from, const wxPoint& start, int to, DirtyRegionPtr dirty, bool endBatch) override;
    int relayout(int from, int to, DirtyRegionPtr dirty, bool endBatch) override;
    void updateRowCounts() override;
    void setRowHeight(int height) override;
    int getRowHeight() const override;

    void setCellSize(const wxSize& size);
    wxSize getCellSize() const { return m_cellSize; }
    int getColumnCount() const { return m_columns; }
    int getPageRowCount() const { return m_rows; }
    int getCapacity() const { return m_capacity; }

private:
    bool isGeneralGrid() const { return m_cellSize == wxSize(-1, -1); }

    int m_columns;
    int m_rows;
    int m_capacity;
    wxSize m_cellSize;
};
