/*
 * Places elements left to right in rows, wrapping at the client width, and can also only measure
 * or count. flowLayoutRange works out where a run starts, from the content origin or after the
 * previous element; flowLayout and countFixedCells reach the same FlowRun through flowOver.
 * FlowRun gathers the positions of a row in m_pending and moves nothing until the row closes, then
 * settles all of it with the final height and free width. A run that starts inside a row takes
 * that row's earlier elements in again, so their present positions must come from an earlier
 * layout.
 */
#include "toolkit/qzLayoutFlow.h"

#include "toolkit/qzConstSizeObject.h"

#include <algorithm>
#include <cmath>

namespace {

enum
{
    ALIGN_LEFT = 0x01,
    ALIGN_RIGHT = 0x02,
    ALIGN_HCENTRE = 0x04,
    ALIGN_TOP = 0x08,
    ALIGN_BOTTOM = 0x10,
    ALIGN_VCENTRE = 0x20
};

int nearest(double v)
{
    return static_cast<int>(std::lround(v));
}

int truncated(double v)
{
    return static_cast<int>(v);
}

struct VectorSource
{
    const qzLayoutElementVector& elements;
    int size() const { return static_cast<int>(elements.size()); }
    qzILayoutElement* at(int i) const { return elements[i]; }
};

struct RepeatedSource
{
    qzILayoutElement* cell;
    int count;
    int size() const { return count; }
    qzILayoutElement* at(int) const { return cell; }
};

// Walks back from last until an element ends at or above the top of last; the row begins just
// after it. With last at y 50, an element at y 20 of height 30 ends at 50 and belongs to the row
// before. A last of -1 means the final element; a bad range returns initialHeight and leaves the
// outputs alone.
template <class Source>
int rowExtent(const Source& source, int first, int last, int initialHeight, int* rowFirst, int* tallest)
{
    if (last == -1)
        last = source.size() - 1;
    if (first < 0 || last >= source.size())
        return initialHeight;
    if (rowFirst)
        *rowFirst = first;
    int height = initialHeight;
    int rowTop = 0;
    for (int k = last; k >= first; --k) {
        wxPoint p = source.at(k)->getPosition();
        wxSize s = source.at(k)->getSize();
        if (k == last)
            rowTop = p.y;
        else if (p.y + s.y <= rowTop) {
            if (rowFirst)
                *rowFirst = k + 1;
            break;
        }
        if (s.y > height) {
            height = s.y;
            if (tallest)
                *tallest = k;
        }
    }
    return height;
}

struct FlowSettings
{
    wxPoint origin;
    int hGap;
    int vGap;
    wxSize client;
    DirtyRegionPtr dirty;
    bool justify;
    int alignment;
    bool onePage;
    bool partialRow;
    bool measureOnly;
    std::vector<int>* rowCounts;
};

// One run of the flow. Positions of a row are collected, then settled together when the
// row closes, so that alignment and justification see the whole row.
template <class Source>
class FlowRun
{
public:
    FlowRun(const Source& source, const FlowSettings& settings) : m_source(source), m_set(settings) {}

    int run(const wxPoint& at, int rowHeight, int end, int start, int rowFirst)
    {
        m_x = at.x;
        m_y = at.y;
        m_h = rowHeight;
        m_rowStart = start;
        // An empty list gets a new entry for the first row; otherwise that row is added to the
        // last count.
        m_appendRows = m_set.rowCounts && m_set.rowCounts->empty();
        m_rowFirst = -1;
        if (!m_set.measureOnly && start > 0) {
            if (rowFirst >= 0)
                m_rowFirst = rowFirst;
            else
                rowExtent(m_source, 0, start - 1, 0, &m_rowFirst, nullptr);
        }
        if (continuesEarlierElements())
            collectContinuedRow();
        // An element wider than the client area must not close empty rows for ever:
        // a row that holds nothing takes the next element whatever its width.
        bool rowOccupied = continuesEarlierElements() || m_x != m_set.origin.x;

        int i = start;
        while (i < end) {
            wxSize s = m_source.at(i)->getSize();
            // A client width of -1 means no wrapping. With width 100, gap 10 and elements 30 wide,
            // the third would span 80 to 110 and wraps.
            bool wraps = m_set.client.x != -1 && m_x + s.x > m_set.origin.x + m_set.client.x;
            if (wraps && (rowOccupied || !m_pending.empty())) {
                closeRow(i);
                rowOccupied = false;
                if (m_set.onePage && m_y >= m_set.origin.y + m_set.client.y)
                    break;
                continue;
            }
            // Without partialRow the page ends at the first element whose bottom would pass the
            // client height; those already pending are still settled.
            if (m_set.onePage && !m_set.partialRow && m_y + s.y > m_set.origin.y + m_set.client.y)
                break;
            m_pending.push_back(wxPoint(m_x, m_y));
            m_h = std::max(m_h, s.y);
            m_x += s.x + m_set.hGap;
            ++i;
        }
        if (!m_pending.empty()) {
            countRow();
            takeInContinuedRow();
            // The run's last, unclosed row is aligned but never justified.
            settleRow(false, 0);
        }
        return m_count;
    }

private:
    bool continuesEarlierElements() const { return m_rowFirst >= 0 && m_rowFirst < m_rowStart; }

    // The earlier elements of the continued row, at their unjustified places: taking the
    // justified places as they are would make every relayout of a justified row move its
    // elements further. The run goes on after them.
    void collectContinuedRow()
    {
        // A justified row at x 0, 40 and 80 with width 20 and gap 10 is taken as 0, 30 and 60, and
        // the run goes on at 90.
        int x = m_source.at(m_rowFirst)->getPosition().x;
        for (int k = m_rowFirst; k < m_rowStart; ++k) {
            m_continuedRow.push_back(wxPoint(x, m_source.at(k)->getPosition().y));
            x += m_source.at(k)->getSize().x + m_set.hGap;
        }
        m_x = x;
    }

    void closeRow(int next)
    {
        // m_x is already one gap past the last element, so the gap is added back: with width 100,
        // gap 10 and three elements 20 wide, m_x is 90 and 20 pixels are free.
        int leftover = (m_set.origin.x + m_set.client.x) - m_x + m_set.hGap;
        bool justified = m_set.justify && leftover >= 1 && !m_set.measureOnly;
        // Counting comes before the earlier elements join m_pending, or they would be counted in
        // rowCounts again.
        countRow();
        takeInContinuedRow();
        settleRow(justified, leftover);
        m_x = m_set.origin.x;
        m_rowStart = next;
        m_pending.clear();
        m_y += m_h + m_set.vGap;
        m_h = 0;
    }

    // The earlier elements of a continued row are settled with the new ones, once per run;
    // they are not counted as placed by this run.
    void takeInContinuedRow()
    {
        if (m_continued)
            return;
        // The flag is needed because m_rowFirst stays below m_rowStart after the first row closes
        // as well.
        m_continued = true;
        if (!continuesEarlierElements())
            return;
        m_pending.insert(m_pending.begin(), m_continuedRow.begin(), m_continuedRow.end());
        // settleRow pairs m_pending[j] with element m_rowStart + j, so the start must move back
        // with the insertion.
        m_rowStart = m_rowFirst;
    }

    void countRow()
    {
        int placed = static_cast<int>(m_pending.size());
        std::vector<int>* counts = m_set.rowCounts;
        if (!counts)
            return;
        if (m_appendRows || counts->empty())
            counts->push_back(placed);
        else
            counts->back() += placed;
        m_appendRows = true;
    }

    void settleRow(bool justified, int leftover)
    {
        int n = static_cast<int>(m_pending.size());
        // The free width is split over the n - 1 gaps: 20 pixels and three elements give a step of
        // 10, and from x 0, 30 and 60 left alignment makes 0, 40 and 80.
        double step = (justified && n >= 2) ? static_cast<double>(leftover) / (n - 1) : 0.0;
        double acc = 0.0;
        for (int j = 0; j < n; ++j) {
            ++m_count;
            if (m_set.measureOnly)
                continue;
            qzILayoutElement* element = m_source.at(m_rowStart + j);
            wxSize s = element->getSize();
            wxPoint p = m_pending[j];
            wxSize cell(s.x, std::max(s.y, m_h));
            if (justified) {
                if (n == 1)
                    cell.x += leftover;
                else if (j == n - 1)
                    p.x = truncated(p.x + leftover);
                else if (j > 0) {
                    cell.x += nearest(step);
                    acc += step;
                }
            }
            if (cell.x > s.x)
                p.x = alignedX(p.x, cell.x - s.x, acc);
            if (cell.y > s.y)
                p.y = alignedY(cell.y - s.y, p.y);
            wxPoint old = element->getPosition();
            // Both places are marked before the move, and an element already in place is neither
            // marked nor moved.
            if (p != old) {
                m_set.dirty.unionRect(old, s);
                m_set.dirty.unionRect(p, s);
                element->moveTo(p, nullptr);
            }
        }
    }

    int alignedX(int x, int room, double acc) const
    {
        int a = m_set.alignment;
        if (a & ALIGN_LEFT)
            return truncated(x + acc);
        if (a & ALIGN_RIGHT)
            return x + room + nearest(acc);
        if (a & ALIGN_HCENTRE)
            return x + nearest(room / 2.0 + acc);
        return x;
    }

    // Works from the row's top, since y of an earlier element may already be shifted by alignment:
    // in a row of height 40 at y 100, an element 20 high is centred at 110 on each run.
    int alignedY(int room, int y) const
    {
        int a = m_set.alignment;
        if (a & ALIGN_TOP)
            return m_y;
        if (a & ALIGN_BOTTOM)
            return m_y + room;
        if (a & ALIGN_VCENTRE)
            return m_y + nearest(room / 2.0);
        return y;
    }

    const Source& m_source;
    FlowSettings m_set;
    std::vector<wxPoint> m_pending;
    std::vector<wxPoint> m_continuedRow;
    int m_x = 0;
    int m_y = 0;
    int m_h = 0;
    int m_rowStart = 0;
    int m_rowFirst = -1;
    int m_count = 0;
    bool m_appendRows = false;
    bool m_continued = false;
};

// The run over any element source, start..end-1 with end clipped to the source.
template <class Source>
int flowOver(const Source& source, const FlowSettings& settings, const wxPoint& at, int rowHeight, int end,
             int start, int rowFirst)
{
    end = std::min(end, source.size());
    if (start < 0 || start > end)
        return 0;
    FlowRun<Source> run(source, settings);
    return run.run(at, rowHeight, end, start, rowFirst);
}

} // namespace

int flowLayout(const qzLayoutElementVector& elements, const wxPoint& contentOrigin, int hGap, int vGap,
               const wxSize& clientSize, const wxPoint& at, int rowHeight, DirtyRegionPtr dirty, bool justify,
               int alignment, int end, int start, bool onePage, bool partialRow, bool measureOnly,
               std::vector<int>* rowCounts, int rowFirst)
{
    FlowSettings settings = {contentOrigin, hGap,     vGap,       clientSize,  dirty,    justify,
                             alignment,     onePage,  partialRow, measureOnly, rowCounts};
    return flowOver(VectorSource{elements}, settings, at, rowHeight, end, start, rowFirst);
}

int flowLayoutRange(const qzLayoutElementVector& elements, const wxPoint& contentOrigin, int hGap, int vGap,
                    const wxSize& clientSize, DirtyRegionPtr dirty, bool justify, int alignment, int base, int to,
                    int from, bool onePage, bool partialRow, bool measureOnly, std::vector<int>* rowCounts,
                    const int* knownRowHeight)
{
    const int n = static_cast<int>(elements.size());
    if (n == 0 || to > n || from > n || base < 0 || (from > 0 && from < base))
        return 0;
    if (to < 0)
        to = n;
    if (from < 0)
        from = base;
    // base was not compared with n above, and from may just have been set to it.
    if (from > n)
        return 0;

    wxPoint at = contentOrigin;
    int rowHeight = 0;
    int rowFirst = -1;
    if (from == base) {
        if (from < n)
            rowHeight = elements[from]->getSize().y;
    } else {
        qzILayoutElement* previous = elements[from - 1];
        at = previous->getPosition() + wxPoint(previous->getSize().x + hGap, 0);
        // A known height skips measuring; rowFirst stays -1 and the run looks up the row's start
        // itself when it needs it.
        if (knownRowHeight)
            rowHeight = *knownRowHeight;
        else
            measureRow(elements, base, from - 1, &rowHeight, &rowFirst, &at, hGap, vGap);
    }
    return flowLayout(elements, contentOrigin, hGap, vGap, clientSize, at, rowHeight, dirty, justify, alignment, to,
                      from, onePage, partialRow, measureOnly, rowCounts, rowFirst);
}

int findRowExtent(const qzLayoutElementVector& elements, int first, int last, int initialHeight, int* rowFirst,
                  int* tallest)
{
    VectorSource source = {elements};
    return rowExtent(source, first, last, initialHeight, rowFirst, tallest);
}

// The next position takes its y from the tallest element, whose top is the row's top whatever the
// alignment: after one at y 100 of height 40 and one centred at y 110, the next starts at y 100.
void measureRow(const qzLayoutElementVector& elements, int first, int last, int* rowHeight, int* rowFirst,
                wxPoint* nextPos, int hGap, int)
{
    int tallest = -1;
    int height = findRowExtent(elements, first, last, 0, rowFirst, &tallest);
    if (rowHeight)
        *rowHeight = height;
    const int n = static_cast<int>(elements.size());
    if (last == -1)
        last = n - 1;
    bool visited = first >= 0 && last < n && last >= first;
    if (!visited || !nextPos)
        return;
    if (tallest < 0)
        tallest = last;
    qzILayoutElement* end = elements[last];
    *nextPos = wxPoint(end->getPosition().x + end->getSize().x + hGap, elements[tallest]->getPosition().y);
}

// Nothing visible moves, as the probe ignores moveTo. With onePage, a client of 100 by 50, cells
// of 30 by 20 and gaps of 10, rows start at y 0 and 30 and hold two cells each, so the result is
// 4. Without onePage all qzFitProbeCount cells are placed and that number comes back.
int countFixedCells(const wxPoint& origin, const wxSize& cellSize, const wxSize& clientSize, int hGap, int vGap,
                    bool onePage, bool partialRow, std::vector<int>& rowCounts, int alignment)
{
    qzConstSizeObject cell(cellSize);
    FlowSettings settings = {origin, hGap, vGap, clientSize, DirtyRegionPtr(), false, alignment, onePage, partialRow,
                             false, &rowCounts};
    return flowOver(RepeatedSource{&cell, qzFitProbeCount}, settings, origin, cellSize.y, qzFitProbeCount, 0, -1);
}
