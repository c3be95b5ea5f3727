#pragma once

#include "toolkit/qzLayoutInnerList.h"

// A one-page list that also keeps how many elements each row holds, so that elements can
// be reached by column and row.
class qzLayoutInnerGrid : public qzLayoutInnerList
{
public:
    class ColumnProxy
    {
    public:
        ColumnProxy(const qzLayoutInnerGrid& grid, int column) : m_grid(grid), m_column(column) {}
        // Throws qzGridOutOfBoundaryException for a cell the grid does not have.
        qzILayoutElement* operator[](int row) const;

    private:
        const qzLayoutInnerGrid& m_grid;
        int m_column;
    };

    qzLayoutInnerGrid();

    void setSize(const wxSize& size) override;
    ~qzLayoutInnerGrid() override;
    bool canFit(const wxSize& size) override;
    int relayoutAt(int from, const wxPoint& start, int to, DirtyRegionPtr dirty, bool endBatch) override;
    int relayout(int from, int to, DirtyRegionPtr dirty, bool endBatch) override;
    bool takeItems(qzLayoutElementVector& out) override;

    virtual void updateRowCounts();
    virtual void truncateRowCounts(int index);

    void justifyLastRow(DirtyRegionPtr dirty);
    int getRowCount() const { return static_cast<int>(m_rowCounts.size()); }
    int getFirstRowItemCount() const { return getRowItemCount(0); }
    int getRowItemCount(int row) const;
    const std::vector<int>& getRowCounts() const { return m_rowCounts; }
    int indexAt(int column, int row) const;
    ColumnProxy operator[](int column) const { return ColumnProxy(*this, column); }

protected:
    // Lays out with the row counts kept up to date; knownRowHeight as for flowLayoutRange.
    int relayoutCountingRows(int from, int to, DirtyRegionPtr dirty, bool endBatch, const int* knownRowHeight);
    bool canFitWithRowHeight(const wxSize& size, const int* knownRowHeight);

    std::vector<int> m_rowCounts;
};
