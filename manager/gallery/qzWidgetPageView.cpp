/*
 * Holds a page of tiles in a grid and shows a text in their place while there are none. Insertions
 * and removals go through the grid, which reports the area it changed, and repaint then draws that
 * area now or later. Lookups walk the grid's items and compare the views behind them. A following
 * page is made by makeSibling, which derived pages override to get their own kind, and then takes
 * over this page's settings. Thumbnails are loaded in small portions for as long as
 * hasPendingViews answers true.
 */
#include "manager/gallery/qzWidgetPageView.h"
#include "manager/gallery/model/GalleryApp.h"
#include "manager/gallery/model/qzIPageItemView.h"
#include "manager/gallery/qzManagerWindow.h"
#include "share/qzIView.h"
#include "share/qzWidget.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzStaticText.h"
#include "toolkit/qzTransGeometry.h"

namespace {

const wxSize kTileSize(84, 99);
const wxString kEmptyText = wxString::FromUTF8("文件夹中暂无widget");
// The layout's flags: horizontal and vertical centre.
const int kCentred = 0x04 | 0x20;

// A tile's view, without a reference.
qzIView* viewOf(qzIPageItemView* item)
{
    return item ? item->getView() : nullptr;
}

}  // namespace

wxFont qzWidgetPageView::emptyTextFont()
{
    // Never destroyed: static destructors run after wx has shut down its GDI objects.
    static const wxFont* font = [] {
        wxFont* made = new wxFont(getDefaultFont());
        made->SetPointSize(16);
        return made;
    }();
    return *font;
}

qzWidgetPageView::qzWidgetPageView(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                                   const wxPoint& pos, const wxSize& size, long style, const wxString& name,
                                   int features)
    : qzTransPanel(parentObject, transparent, parent, id, pos, size, style, name, features)
{
    m_grid.setVerticalGap(5);
    m_grid.setHorizontalGap(20);
    m_grid.setAlignment(kCentred);
    m_grid.setMargins(qzMargins(8, 4, 0, 0));
    m_grid.setSize(GetSize());
    setItemSize(kTileSize);
    setBackgroundBitmap(wxNullBitmap);

    m_emptyText = new qzStaticText(static_cast<qzTransChild*>(this), true, this, wxID_ANY, kEmptyText,
                                   wxPoint(0, 0), wxSize(620, 420), 0, wxT("staticText"));
    m_emptyText->SetFont(emptyTextFont());
    m_emptyText->SetForegroundColour(wxColour(255, 0, 0, 255));

    enablePaint(false);
    SetBackgroundColour(wxColour(0, 0, 0, 0));
    setBackgroundBrush(wxBrush(wxColour(0, 0, 0, 0), wxBRUSHSTYLE_SOLID));
    setBorderPen(wxPen(wxColour(0, 0, 0, 255), 1, wxPENSTYLE_SOLID));
}

qzWidgetPageView::~qzWidgetPageView()
{
}

void qzWidgetPageView::setItemSize(const wxSize& size)
{
    m_grid.setCellSize(size);
    m_itemSize = size;
}

qzStaticText* qzWidgetPageView::getEmptyTextControl()
{
    return m_emptyText;
}

qzLayoutFormat& qzWidgetPageView::getLayoutFormat()
{
    return m_grid;
}

wxSize qzWidgetPageView::getSize()
{
    return GetSize();
}

wxPoint qzWidgetPageView::getOffsetIn(wxWindow* window)
{
    return getWindowOffset(window, this);
}

wxPoint qzWidgetPageView::getScrollOffset()
{
    return wxPoint(0, 0);
}

wxRect qzWidgetPageView::getRect()
{
    return GetClientRect();
}

wxPoint qzWidgetPageView::getPosition()
{
    return GetPosition();
}

bool qzWidgetPageView::moveTo(const wxPoint& position, HDWP batch)
{
    return qzMoveWindowTo(this, position, batch);
}

qzITransObject* qzWidgetPageView::getTransObject()
{
    return static_cast<qzTransChild*>(this);
}

void qzWidgetPageView::enableItem(bool)
{
}

void qzWidgetPageView::destroyItem()
{
    Destroy();
}

void qzWidgetPageView::repaint(const wxRegion& region, bool delayed)
{
    // A change that touched nothing on the page costs no drawing.
    if (region.IsEmpty())
        return;
    if (delayed)
        delayRefresh(region);
    else
        refreshRegion(region, true, false);
}

int qzWidgetPageView::insertView(qzIPageItemView* item, int index, bool delayed)
{
    if (!item)
        return -2;
    // A capacity of 0 or less sets no limit here. With a capacity of 20 the twenty-first tile is
    // refused with -2, and the page stays as it was.
    int cap = m_grid.getCapacity();
    if (cap > 0 && m_grid.getItemCount() >= cap)
        return -2;
    m_emptyText->Hide();
    wxRegion changed;
    int at = m_grid.insertItem(item, index, DirtyRegionPtr(&changed));
    repaint(changed, delayed);
    return at;
}

qzIPageItemView* qzWidgetPageView::removeViewAt(int index, bool delayed)
{
    // Passes -1 on to the grid and refuses anything lower or past the end: with five tiles, -1 to
    // 4 are taken and 5 gives null.
    if (index < -1 || index >= m_grid.getItemCount())
        return nullptr;
    wxRegion changed;
    // The tile is taken out but not destroyed; it goes back to the caller. The cast gives null if
    // the grid returned nothing or something other than a tile.
    auto* removed = dynamic_cast<qzIPageItemView*>(m_grid.removeItem(index, 1, DirtyRegionPtr(&changed)));
    repaint(changed, delayed);
    if (m_grid.getItemCount() == 0)
        m_emptyText->Show();
    return removed;
}

qzIPageItemView* qzWidgetPageView::findView(qzIView* view, int* index)
{
    if (index)
        *index = -2;
    // Without a view the index has already been set to -2, the same answer as for a view that is
    // not found.
    if (!view)
        return nullptr;
    for (int i = 0; i < viewCount(); ++i) {
        qzIPageItemView* item = viewAt(i);
        qzIView* shown = viewOf(item);
        // The widget and the object instance must both match, so two instances of one widget are
        // told apart.
        if (!shown || shown->getWidget() != view->getWidget() || shown->getObjectIns() != view->getObjectIns())
            continue;
        // A position of -1 in the wanted view stands for any. A wanted position of 3 passes over a
        // tile at 5, while -1 accepts both; isSameView then has the last word.
        if (view->getPosition() != -1 && view->getPosition() != shown->getPosition())
            continue;
        if (!view->isSameView(shown))
            continue;
        if (index)
            *index = i;
        return item;
    }
    return nullptr;
}

qzIPageItemView* qzWidgetPageView::findViewByWidget(qzIWidget* widget, int* index)
{
    if (index)
        *index = -2;
    for (int i = 0; i < viewCount(); ++i) {
        qzIPageItemView* item = viewAt(i);
        qzIView* shown = viewOf(item);
        // Tiles that stand for an object instance are passed over, so this finds the widget's own
        // tile even when instances of it are on the same page.
        if (!shown || static_cast<qzIWidget*>(shown->getWidget()) != widget || shown->getObjectIns())
            continue;
        if (index)
            *index = i;
        return item;
    }
    return nullptr;
}

qzIPageItemView* qzWidgetPageView::viewAt(int index)
{
    if (index < 0 || index >= m_grid.getItemCount())
        return nullptr;
    // Null for an item that is not a tile, which is why the loops over viewAt test each result.
    return dynamic_cast<qzIPageItemView*>(m_grid.getItem(index));
}

bool qzWidgetPageView::canFit(const wxSize& itemSize)
{
    return m_grid.canFit(itemSize);
}

int qzWidgetPageView::capacity()
{
    return m_grid.getCapacity();
}

int qzWidgetPageView::viewCount()
{
    return m_grid.getItemCount();
}

qzWidgetPageView* qzWidgetPageView::makeSibling(qzITransObject* parentObject, bool transparent, wxWindow* parent)
{
    return new qzWidgetPageView(parentObject, transparent, parent, wxID_ANY, wxDefaultPosition, GetSize(), 0,
                                wxT("qzTransPanel"), ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
}

// Overwrites what the constructor of the new page chose, so that settings changed on this page
// since it was made carry over.
void qzWidgetPageView::setUpNextPage(qzWidgetPageView* next, wxWindow* parent)
{
    qzSameSizeLayoutInnerGrid& grid = next->m_grid;
    grid.setVerticalGap(m_grid.getVerticalGap());
    grid.setHorizontalGap(m_grid.getHorizontalGap());
    grid.setAlignment(m_grid.getAlignment());
    grid.setMargins(m_grid.getMargins());
    grid.setJustify(m_grid.isJustify());
    grid.setSize(m_grid.getSize());
    grid.setCellSize(m_grid.getCellSize());
    // Copied by itself because the cell and the item size can differ: a page with free cells has a
    // cell of -1 x -1 and still an item size of 84 x 99. Calling setItemSize would force the two
    // to be equal again.
    next->m_itemSize = m_itemSize;
    next->addClipWindow(parent);
    if (qzManagerWindow* main = galleryMainWindow()) {
        main->enableDragBy(next);
        // The empty text is a window of its own that covers 620 x 420 pixels of the page, so it is
        // registered for dragging besides the page.
        main->enableDragBy(next->getEmptyTextControl());
    }
    next->setBufferPaintingMode(ETBPM_OWN_BUFFER, next);
}

qzIPageView* qzWidgetPageView::createNextPage(qzITransObject* parentObject, wxWindow* parent)
{
    // The virtual call picks the class of the new page, so a derived page needs no copy of this
    // method just to get its own kind.
    qzWidgetPageView* next = makeSibling(parentObject, isTransparent(), parent);
    setUpNextPage(next, parent);
    return next;
}

void qzWidgetPageView::setEmptyText(const wxString& text)
{
    m_emptyText->SetLabel(text);
}

wxString qzWidgetPageView::getEmptyText()
{
    return m_emptyText->GetLabel();
}

bool qzWidgetPageView::isAllSelected()
{
    // An empty page counts as fully selected, since no tile speaks against it.
    for (int i = 0; i < viewCount(); ++i)
        if (qzIPageItemView* item = viewAt(i); item && !item->isSelected())
            return false;
    return true;
}

void qzWidgetPageView::collectSelected(std::vector<qzIView*>& out, bool selected)
{
    for (int i = 0; i < viewCount(); ++i) {
        qzIPageItemView* item = viewAt(i);
        qzIView* view = viewOf(item);
        if (!view || item->isSelected() != selected)
            continue;
        // Each view is handed out with a reference that the caller has to release. The list is
        // added to and not cleared, so several pages can fill the same one.
        view->AddRef();
        out.push_back(view);
    }
}

// Each waiting tile gets one read from disk, whatever it brings, so the pages settle: a count kept
// beside the tiles drifts (tiles that wait for nothing, tiles refreshed from elsewhere) and would
// keep the browser asking for idle time without end.
int qzWidgetPageView::loadPendingViews(int max)
{
    // Only tiles that were waiting count towards max. With max 2 and tiles that are waiting, done,
    // waiting, waiting, the first and third are loaded and the fourth is left for the next call.
    int loaded = 0;
    for (int i = 0; i < viewCount() && loaded < max; ++i) {
        qzIPageItemView* item = viewAt(i);
        if (!item || !item->isThumbnailPending())
            continue;
        item->loadThumbnail();
        ++loaded;
    }
    return loaded;
}

bool qzWidgetPageView::hasPendingViews()
{
    // Asks the tiles themselves each time and stops at the first one waiting, so the answer
    // follows tiles that were loaded or replaced in between.
    for (int i = 0; i < viewCount(); ++i)
        if (qzIPageItemView* item = viewAt(i); item && item->isThumbnailPending())
            return true;
    return false;
}
