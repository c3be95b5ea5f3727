#pragma once

#include "toolkit/qzLayoutFormat.h"

// A flow layout whose elements are inserted, removed, moved, swapped and scrolled one at
// a time, each change followed by a relayout from the changed index (or, while batching,
// by one relayout at endUpdate). The list does not own its elements.
class qzLayoutInnerList : public qzLayoutFormat
{
public:
    enum
    {
        LIST_FREE = 0,
        LIST_ROW = 1,
        LIST_GRID = 2
    };

    qzLayoutInnerList();
    explicit qzLayoutInnerList(int listType);
    qzLayoutInnerList(const qzLayoutInnerList& other) = default;
    qzLayoutInnerList& operator=(const qzLayoutInnerList& other);

    wxSize getClientSize() const override;
    wxSize getSize() const override;
    bool isHorizontalFlow() const override;

    virtual ~qzLayoutInnerList();
    virtual bool canFit(const wxSize& size);
    virtual int relayoutAt(int from, const wxPoint& start, int to, DirtyRegionPtr dirty, bool endBatch);
    virtual int relayout(int from, int to, DirtyRegionPtr dirty, bool endBatch);
    virtual wxPoint getInsertPosition(int index);
    virtual int getRowHeightAt(int index);
    virtual bool takeItems(qzLayoutElementVector& out);

    int insertItem(qzILayoutElement* element, int index, DirtyRegionPtr dirty);
    qzILayoutElement* removeItem(int index, int count, DirtyRegionPtr dirty);
    void moveItem(int from, int to, DirtyRegionPtr dirty);
    void swapItems(int a, int b, DirtyRegionPtr dirty);
    void scrollBy(int dx, int dy, DirtyRegionPtr dirty, bool moveOrigin);
    void addItemsToRegion(DirtyRegionPtr dirty);
    void getItemsRect(int from, int to, wxRect& rect);

    void beginUpdate();
    void endUpdate(DirtyRegionPtr dirty);
    void markDirtyFrom(int index);
    bool isUpdating() const { return m_batch; }
    int getDirtyFrom() const { return m_dirtyFrom; }

    void setOrigin(const wxPoint& origin) { m_origin = origin; }
    int getItemCount() const { return static_cast<int>(m_elements.size()); }
    qzILayoutElement* getItem(int index) const;
    int findItemAt(const wxPoint& point) const;
    int findItemByBottomLeft(const wxPoint& point) const;
    int hitTest(const wxPoint& point) const;
    int indexOf(const qzILayoutElement* element) const;
    void setUnbounded(bool unbounded) { m_unbounded = unbounded; }
    bool isUnbounded() const { return m_unbounded; }
    bool isRowOrGrid() const { return m_listType == LIST_ROW || m_listType == LIST_GRID; }
    int getListType() const { return m_listType; }

    // The index answered when nothing is found.
    static const int NOT_FOUND = -2;

protected:
    // Resolves -1 to the last index; -2 when the index names no element.
    int resolveIndex(int index) const;
    int runFlow(int from, int to, DirtyRegionPtr dirty, bool measureOnly, std::vector<int>* rowCounts,
                const int* knownRowHeight, const qzLayoutElementVector& elements);
    // Runs the flow from `from` at `start`, continuing the row height found there.
    int flowAt(int from, const wxPoint& start, int to, DirtyRegionPtr dirty, std::vector<int>* rowCounts);
    void leaveBatchIf(bool endBatch);
    // Moves the elements to targets in one deferred batch; false when the batch could not be made or was lost.
    bool moveInOneBatch(const std::vector<wxPoint>& targets);

private:
    bool m_batch;
    int m_listType;
    int m_dirtyFrom;
    bool m_unbounded;
};
