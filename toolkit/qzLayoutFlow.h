#pragma once

#include "toolkit/DirtyRegionPtr.h"
#include "toolkit/qzILayoutElement.h"

#include <vector>

typedef std::vector<qzILayoutElement*> qzLayoutElementVector;

// The row flow: elements left to right, wrapping at the client width (-1 = never),
// rows top to bottom. Places elements start..end-1 from position `at`, continuing a row
// already rowHeight high. rowFirst is the first index of the row being continued, or -1
// to find it. Returns the number of positions settled.
int flowLayout(const qzLayoutElementVector& elements, const wxPoint& contentOrigin, int hGap, int vGap,
               const wxSize& clientSize, const wxPoint& at, int rowHeight, DirtyRegionPtr dirty, bool justify,
               int alignment, int end, int start, bool onePage, bool partialRow, bool measureOnly,
               std::vector<int>* rowCounts, int rowFirst);

// Lays out elements from..to-1 (negative to = all, negative from = base), continuing the
// row of element from-1 unless from is base.
int flowLayoutRange(const qzLayoutElementVector& elements, const wxPoint& contentOrigin, int hGap, int vGap,
                    const wxSize& clientSize, DirtyRegionPtr dirty, bool justify, int alignment, int base, int to,
                    int from, bool onePage, bool partialRow, bool measureOnly, std::vector<int>* rowCounts,
                    const int* knownRowHeight);

// Height of the row that ends at element last (-1 = the last element), walking back no
// further than first; at least initialHeight.
int findRowExtent(const qzLayoutElementVector& elements, int first, int last, int initialHeight, int* rowFirst,
                  int* tallest);

// The row ending at element last: its height, first index and the position after it.
void measureRow(const qzLayoutElementVector& elements, int first, int last, int* rowHeight, int* rowFirst,
                wxPoint* nextPos, int hGap, int vGap);

// How many cells of one size a page holds: the flow over qzFitProbeCount copies of one
// fixed-size probe. rowCounts receives the cells per row.
int countFixedCells(const wxPoint& origin, const wxSize& cellSize, const wxSize& clientSize, int hGap, int vGap,
                    bool onePage, bool partialRow, std::vector<int>& rowCounts, int alignment);

// Number of fixed-size probes a fit count runs over.
const int qzFitProbeCount = 100000;
