#pragma once

#include "toolkit/qzLayoutInnerGrid.h"

// A grid whose rows are taken to share one height, which only ever grows.
class qzSameHeightLayoutInnerGrid : public qzLayoutInnerGrid
{
public:
    qzSameHeightLayoutInnerGrid();

    ~qzSameHeightLayoutInnerGrid() override;
    bool canFit(const wxSize& size) override;
    int relayoutAt(int from, const wxPoint& start, int to, DirtyRegionPtr dirty, bool endBatch) override;
    int relayout(int from, int to, DirtyRegionPtr dirty, bool endBatch) override;
    wxPoint getInsertPosition(int index) override;
    int getRowHeightAt(int index) override;
    void updateRowCounts() override;

    virtual void setRowHeight(int height);
    virtual int getRowHeight() const;

private:
    void updateRowHeight();

    int m_rowHeight;
};
