/*
 * Adapts the widget page to items of differing size by changing its grid's settings rather than
 * the grid. The constructor and createNextPage apply the same layout, and a row that can take no
 * more is justified when the next item is refused. Nothing here waits for a thumbnail, so the idle
 * loading of the base class finds no work.
 */
#include "manager/gallery/qzSearchWidgetPageView.h"

namespace {
// The layout's flags: horizontal centre and bottom.
const int kCentredAtBottom = 0x04 | 0x10;
const int kRightMargin = 10;
}  // namespace

qzSearchWidgetPageView::qzSearchWidgetPageView(qzITransObject* parentObject, bool transparent, wxWindow* parent,
                                               wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                               const wxString& name, int features)
    : qzWidgetPageView(parentObject, transparent, parent, id, pos, size, style, name, features)
{
    useSearchLayout();
}

void qzSearchWidgetPageView::useSearchLayout()
{
    qzSameSizeLayoutInnerGrid& layout = grid();
    // Replaces the fixed 84 x 99 cell that the base constructor set.
    layout.setCellSize(wxSize(-1, -1));
    layout.setJustify(true);
    layout.setAlignment(kCentredAtBottom);
    qzMargins margins = layout.getMargins();
    margins.right = kRightMargin;
    layout.setMargins(margins);
}

bool qzSearchWidgetPageView::canFit(const wxSize& itemSize)
{
    if (grid().canFit(itemSize))
        return true;
    // A refusal also justifies the last row, so this question can move tiles already placed; the
    // area they touch is repainted later.
    if (grid().isJustify()) {
        wxRegion changed;
        grid().justifyLastRow(DirtyRegionPtr(&changed));
        repaint(changed, true);
    }
    return false;
}

int qzSearchWidgetPageView::capacity()
{
    return -1;
}

qzWidgetPageView* qzSearchWidgetPageView::makeSibling(qzITransObject* parentObject, bool transparent,
                                                      wxWindow* parent)
{
    return new qzSearchWidgetPageView(parentObject, transparent, parent, wxID_ANY, wxDefaultPosition, GetSize(), 0,
                                      wxT("qzTransPanel"), ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
}

qzIPageView* qzSearchWidgetPageView::createNextPage(qzITransObject* parentObject, wxWindow* parent)
{
    auto* next = static_cast<qzSearchWidgetPageView*>(makeSibling(parentObject, isTransparent(), parent));
    setUpNextPage(next, parent);
    // Runs after setUpNextPage, which copies this page's grid settings over those of the new page.
    next->useSearchLayout();
    return next;
}

int qzSearchWidgetPageView::loadPendingViews(int)
{
    return 0;
}

bool qzSearchWidgetPageView::hasPendingViews()
{
    return false;
}
