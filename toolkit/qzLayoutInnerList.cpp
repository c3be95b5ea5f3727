/*
 * Edits an ordered list of elements and keeps their places in step by running the row flow from
 * the changed index. Inserting and removing either relay out at once or, between beginUpdate and
 * endUpdate, only lower m_dirtyFrom, from which endUpdate runs a single relayout. Relayouts go
 * through virtual methods, so a subclass can keep its own bookkeeping. Scrolling and swaps of
 * equal-sized elements skip the flow and move elements directly.
 */
#include "toolkit/qzLayoutInnerList.h"

#include "toolkit/ToBeImplementedException.h"
#include "toolkit/qzConstSizeObject.h"

#include <algorithm>
#include <utility>

qzLayoutInnerList::qzLayoutInnerList() : qzLayoutInnerList(LIST_FREE)
{
}

// -1 in m_dirtyFrom means no change is pending. Only a row list starts out unbounded.
qzLayoutInnerList::qzLayoutInnerList(int listType)
    : m_batch(false), m_listType(listType), m_dirtyFrom(-1), m_unbounded(listType == LIST_ROW)
{
}

qzLayoutInnerList& qzLayoutInnerList::operator=(const qzLayoutInnerList& other)
{
    // This copies the element pointers too, so both lists then refer to the same elements.
    qzLayoutFormat::operator=(other);
    m_listType = other.m_listType;
    m_dirtyFrom = other.m_dirtyFrom;
    return *this;
}

qzLayoutInnerList::~qzLayoutInnerList()
{
}

wxSize qzLayoutInnerList::getClientSize() const
{
    wxSize client = qzLayoutFormat::getClientSize();
    // -1 tells the flow never to wrap, which keeps an unbounded row on one line.
    if (m_listType == LIST_ROW && m_unbounded)
        client.x = -1;
    return client;
}

wxSize qzLayoutInnerList::getSize() const
{
    return qzLayoutFormat::getSize();
}

bool qzLayoutInnerList::isHorizontalFlow() const
{
    return true;
}

int qzLayoutInnerList::runFlow(int from, int to, DirtyRegionPtr dirty, bool measureOnly,
                               std::vector<int>* rowCounts, const int* knownRowHeight,
                               const qzLayoutElementVector& elements)
{
    // The one-page flag comes from the list type, not from m_onePage. The elements are a parameter
    // so that a fit test can flow a copy with a probe added.
    return flowLayoutRange(elements, getContentOrigin(), m_horizontalGap, m_verticalGap, getClientSize(), dirty,
                           m_justify, m_alignment, 0, to, from, isRowOrGrid(), m_partialRow, measureOnly, rowCounts,
                           knownRowHeight);
}

void qzLayoutInnerList::leaveBatchIf(bool endBatch)
{
    if (!endBatch)
        return;
    // The pending mark is dropped without a relayout, so the caller's own relayout must already
    // have covered the changed elements.
    m_batch = false;
    m_dirtyFrom = -1;
}

bool qzLayoutInnerList::canFit(const wxSize& size)
{
    if (m_listType == LIST_FREE || (m_listType == LIST_ROW && m_unbounded))
        return true;
    // The probe joins a copy of the vector and the flow only measures, so nothing moves. With 4
    // elements the flow must settle all 5 positions for the answer to be true.
    qzConstSizeObject probe(size);
    qzLayoutElementVector withProbe(m_elements);
    withProbe.push_back(&probe);
    int count = static_cast<int>(withProbe.size());
    return runFlow(0, count, DirtyRegionPtr(), true, nullptr, nullptr, withProbe) == count;
}

int qzLayoutInnerList::relayoutAt(int from, const wxPoint& start, int to, DirtyRegionPtr dirty, bool endBatch)
{
    int settled = flowAt(from, start, to, dirty, nullptr);
    leaveBatchIf(endBatch);
    return settled;
}

int qzLayoutInnerList::flowAt(int from, const wxPoint& start, int to, DirtyRegionPtr dirty,
                              std::vector<int>* rowCounts)
{
    int n = getItemCount();
    if (from < 0 || from >= n)
        return 0;
    // A negative or too large end means the whole list.
    int end = (to < 0 || to > n) ? n : to;
    // The row starts at `from`: the elements before it keep their places, so the flow
    // neither takes them in nor moves `start`.
    return flowLayout(m_elements, getContentOrigin(), m_horizontalGap, m_verticalGap, getClientSize(), start,
                      getRowHeightAt(from), dirty, m_justify, m_alignment, end, from, isRowOrGrid(), m_partialRow,
                      false, rowCounts, from);
}

int qzLayoutInnerList::relayout(int from, int to, DirtyRegionPtr dirty, bool endBatch)
{
    int settled = runFlow(from, to, dirty, false, nullptr, nullptr, m_elements);
    leaveBatchIf(endBatch);
    return settled;
}

wxPoint qzLayoutInnerList::getInsertPosition(int index)
{
    int n = getItemCount();
    if (n == 0 || index == 0 || index >= n)
        return getContentOrigin();
    // Any negative index appends, as insertItem does.
    int last = index < 0 ? n - 1 : index - 1;
    // Preset to the content origin, then replaced by the position after element last. Index 3
    // measures the row that ends at element 2.
    wxPoint next = getContentOrigin();
    measureItems(0, last, nullptr, nullptr, &next);
    return next;
}

int qzLayoutInnerList::getRowHeightAt(int index)
{
    // -1 asks for the height of the last row, because the row looked at ends at the element before
    // index. Index 0 has no such row and gives 0.
    if (index == -1)
        index = getItemCount();
    if (index <= 0)
        return 0;
    return findRowExtent(m_elements, 0, index - 1, 0, nullptr, nullptr);
}

bool qzLayoutInnerList::takeItems(qzLayoutElementVector& out)
{
    // Appends to what out already holds. The elements keep their places on screen, as no relayout
    // runs.
    out.insert(out.end(), m_elements.begin(), m_elements.end());
    m_elements.clear();
    return true;
}

int qzLayoutInnerList::insertItem(qzILayoutElement* element, int index, DirtyRegionPtr dirty)
{
    if (!element)
        return NOT_FOUND;
    // The cast turns a negative index into a huge one, so -1 appends just as an index past the end
    // does. With 3 elements, -1 returns 3.
    if (static_cast<unsigned>(index) >= m_elements.size()) {
        m_elements.push_back(element);
        index = getItemCount() - 1;
    } else {
        m_elements.insert(m_elements.begin() + index, element);
    }
    if (m_batch)
        markDirtyFrom(index);
    else
        relayout(index, -1, dirty, false);
    return index;
}

qzILayoutElement* qzLayoutInnerList::removeItem(int index, int count, DirtyRegionPtr dirty)
{
    // The index is resolved before count is checked, so a bad index returns null even when count
    // is 2 or more. The removed element is not destroyed; the caller gets it back.
    index = resolveIndex(index);
    if (index == NOT_FOUND)
        return nullptr;
    if (count >= 2)
        throw ToBeImplementedException(L"Delete more than one item is not permited by now, Need to be down",
                                       QZ_SOURCE_FILE, __LINE__);
    qzILayoutElement* removed = m_elements[index];
    m_elements.erase(m_elements.begin() + index);
    if (m_batch)
        markDirtyFrom(index);
    else
        relayout(index, -1, dirty, false);
    return removed;
}

void qzLayoutInnerList::moveItem(int from, int to, DirtyRegionPtr dirty)
{
    int n = getItemCount();
    if (from < 0 || from >= n)
        return;
    int direction = from <= to ? 1 : -1;
    // Swapping neighbours keeps the order of the others: moving 1 to 3 in A B C D gives A C B D,
    // then A C D B. A target outside the list stops at the nearer end, so here -1 means the front,
    // not the last element.
    while (from != to) {
        int next = from + direction;
        if (next < 0 || next >= n)
            break;
        swapItems(from, next, dirty);
        from = next;
    }
}

void qzLayoutInnerList::swapItems(int a, int b, DirtyRegionPtr dirty)
{
    a = resolveIndex(a);
    b = resolveIndex(b);
    if (a == NOT_FOUND || b == NOT_FOUND || a == b)
        return;
    qzILayoutElement* first = m_elements[a];
    qzILayoutElement* second = m_elements[b];
    // Both places are read before anything moves, since the moves below need the old ones.
    wxPoint placeA = first->getPosition();
    wxPoint placeB = second->getPosition();
    std::swap(m_elements[a], m_elements[b]);
    bool sameSize = first->getSize() == second->getSize();
    // Equal sizes can trade places without disturbing any other element. If both stand at the same
    // point there is nothing to trade, and the flow has to place them.
    if (sameSize && placeA != placeB) {
        if (m_batch) {
            markDirtyFrom(a);
            markDirtyFrom(b);
        } else {
            dirty.unionRect(placeA, first->getSize());
            dirty.unionRect(placeB, second->getSize());
        }
        // The vector is already swapped, so index a now holds the element that came from b.
        m_elements[a]->moveTo(placeA, nullptr);
        m_elements[b]->moveTo(placeB, nullptr);
        return;
    }
    if (m_batch) {
        markDirtyFrom(a);
        markDirtyFrom(b);
    } else {
        relayout(std::min(a, b), std::max(a, b) + 1, dirty, false);
    }
}

void qzLayoutInnerList::scrollBy(int dx, int dy, DirtyRegionPtr dirty, bool moveOrigin)
{
    if ((dx == 0 && dy == 0) || m_elements.empty())
        return;
    // Moving the origin along makes later relayouts start from the scrolled position.
    if (moveOrigin)
        m_origin += wxPoint(dx, dy);
    // Targets are fixed before the first move, so falling back to single moves cannot add the
    // offset twice.
    std::vector<wxPoint> targets;
    targets.reserve(m_elements.size());
    for (qzILayoutElement* element : m_elements) {
        wxPoint old = element->getPosition();
        wxSize size = element->getSize();
        targets.push_back(old + wxPoint(dx, dy));
        if (m_batch) {
            m_dirtyFrom = 0;
            continue;
        }
        // The old rectangle is uncovered and the new one is covered, so both need repainting.
        dirty.unionRect(old, size);
        dirty.unionRect(targets.back(), size);
    }
    if (moveInOneBatch(targets))
        return;
    // The batch was lost on the way: every element goes to its place on its own.
    for (size_t k = 0; k < m_elements.size(); ++k)
        m_elements[k]->moveTo(targets[k], nullptr);
}

bool qzLayoutInnerList::moveInOneBatch(const std::vector<wxPoint>& targets)
{
    HDWP batch = ::BeginDeferWindowPos(getItemCount());
    if (!batch)
        return false;
    // Windows applies deferred moves only in EndDeferWindowPos, so a batch given up here is never
    // applied and the caller moves each element singly.
    for (size_t k = 0; k < m_elements.size(); ++k)
        if (!m_elements[k]->moveTo(targets[k], batch))
            return false;
    return ::EndDeferWindowPos(batch) != FALSE;
}

void qzLayoutInnerList::addItemsToRegion(DirtyRegionPtr dirty)
{
    for (qzILayoutElement* element : m_elements)
        dirty.unionRect(element->getPosition(), element->getSize());
}

void qzLayoutInnerList::getItemsRect(int from, int to, wxRect& rect)
{
    from = resolveIndex(from);
    to = resolveIndex(to);
    if (from == NOT_FOUND || to == NOT_FOUND)
        return;
    wxRect first(m_elements[from]->getPosition(), m_elements[from]->getSize());
    wxRect last(m_elements[to]->getPosition(), m_elements[to]->getSize());
    // Only the two end elements count; those between are not looked at. rect stays unchanged when
    // either index names no element.
    rect = first.Union(last);
}

void qzLayoutInnerList::beginUpdate()
{
    // A flag, not a counter: nested calls are all ended by the first endUpdate.
    m_batch = true;
}

void qzLayoutInnerList::endUpdate(DirtyRegionPtr dirty)
{
    m_batch = false;
    if (m_dirtyFrom == -1)
        return;
    // The relayout is told not to end the batch, so the mark is cleared by hand afterwards.
    relayout(m_dirtyFrom, -1, dirty, false);
    m_dirtyFrom = -1;
}

void qzLayoutInnerList::markDirtyFrom(int index)
{
    // Passing -1 clears the mark. Otherwise the lowest index wins: 5, then 2, then 7 leaves 2.
    if (index == -1 || m_dirtyFrom == -1)
        m_dirtyFrom = index;
    else
        m_dirtyFrom = std::min(m_dirtyFrom, index);
}

int qzLayoutInnerList::resolveIndex(int index) const
{
    int n = getItemCount();
    // In an empty list -1 stays -1 and fails the range check below.
    if (index == -1)
        index = n - 1;
    return (index < 0 || index >= n) ? NOT_FOUND : index;
}

qzILayoutElement* qzLayoutInnerList::getItem(int index) const
{
    index = resolveIndex(index);
    return index == NOT_FOUND ? nullptr : m_elements[index];
}

int qzLayoutInnerList::findItemAt(const wxPoint& point) const
{
    for (int i = 0; i < getItemCount(); ++i)
        if (m_elements[i]->getPosition() == point)
            return i;
    return NOT_FOUND;
}

int qzLayoutInnerList::findItemByBottomLeft(const wxPoint& point) const
{
    for (int i = 0; i < getItemCount(); ++i) {
        wxPoint p = m_elements[i]->getPosition();
        // An element at (10, 20) with height 30 matches the point (10, 50).
        if (p.x == point.x && p.y + m_elements[i]->getSize().y == point.y)
            return i;
    }
    return NOT_FOUND;
}

int qzLayoutInnerList::hitTest(const wxPoint& point) const
{
    for (int i = 0; i < getItemCount(); ++i) {
        wxPoint p = m_elements[i]->getPosition();
        wxSize s = m_elements[i]->getSize();
        // All four edges are inside, so a point on an edge shared by two elements goes to the
        // lower index.
        if (p.x <= point.x && point.x <= p.x + s.x && p.y <= point.y && point.y <= p.y + s.y)
            return i;
    }
    return NOT_FOUND;
}

int qzLayoutInnerList::indexOf(const qzILayoutElement* element) const
{
    // Compares pointers, so only the very same object matches.
    auto found = std::find(m_elements.begin(), m_elements.end(), element);
    return found == m_elements.end() ? NOT_FOUND : static_cast<int>(found - m_elements.begin());
}
