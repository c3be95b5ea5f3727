// The group row's tile bookkeeping: the row's operations hand their work to a tile book over the row's
// pages and tiles, with the row as host.
#include "manager/gallery/model/GalleryApp.h"
#include "share/qzLibrary.h"
#include "manager/gallery/model/qzIManagerBrowser.h"
#include "manager/gallery/qzNavMenuItem.h"
#include "manager/gallery/model/qzTileBook.h"

// Joins a row to the tile book: the book works on the row's own pages, tiles, last page and update
// depth, and calls back here for whatever only the row can do. A host lives for a single call, so
// nothing that must last may be kept in it. The callbacks go through the row's virtual methods,
// which lets a derived row change how pages and tiles are made without touching the book.
class qzNavMenuItem::TileHost : public qzTileBookHost
{
public:
    explicit TileHost(qzNavMenuItem& item)
        : m_item(item),
          m_book(*this, item.m_pages, item.m_lastPage, item.m_tiles, item.m_browser, item.m_updateDepth)
    {
    }
    qzTileBook& book() { return m_book; }

    // Uses the browser of the last activation; before the first one it is null and createPage
    // returns null.
    qzIPageView* createPage() override { return m_item.createPage(m_item.m_browser); }
    qzIPageItemView* createItemView(qzIPageView* page, bool show) override
    {
        return m_item.createItemView(page, show);
    }
    bool isActive() override { return m_item.isActive(); }
    wxSize itemViewSize(qzIView* view) override
    {
        wxSize size;
        return m_item.getItemViewSize(size, view);
    }
    bool addViewImpl(qzIView* view, bool notify, bool* matchTouched) override
    {
        // Goes back through the row's virtual method instead of straight to the book, so an
        // override in a derived row sees these calls as well. The base version makes a second
        // TileHost on the same row while this one is still in use, one more reason to keep all
        // state in the row.
        return m_item.addViewImpl(view, notify, matchTouched);
    }
    bool insertViewImpl(qzIView* view, int position, bool notify, bool* matchTouched) override
    {
        return m_item.insertViewImpl(view, position, notify, matchTouched);
    }
    bool removeViewImpl(qzIView* view, bool notify, bool* matchTouched) override
    {
        return m_item.removeViewImpl(view, notify, matchTouched);
    }
    bool beginDatabase() override
    {
        // Without a library this returns false, the same answer as a transaction that could not be
        // started.
        qzLibrary* library = galleryLibrary();
        return library && library->beginDatabase();
    }
    bool commitDatabase() override
    {
        qzLibrary* library = galleryLibrary();
        return library && library->commitDatabase();
    }

private:
    // Must stay declared before m_book, as members are initialised in this order.
    qzNavMenuItem& m_item;
    qzTileBook m_book;
};

bool qzNavMenuItem::addView(qzIView* view)
{
    // Passing no matchTouched has the browser's match applied again at once; the caller's
    // reference to the view is taken over, as in addViewImpl.
    return addViewImpl(view, true, nullptr);
}

bool qzNavMenuItem::insertView(qzIView* view, int position)
{
    return insertViewImpl(view, position, true, nullptr);
}

bool qzNavMenuItem::removeView(qzIView* view)
{
    return removeViewImpl(view, true, nullptr);
}

bool qzNavMenuItem::addViewImpl(qzIView* view, bool notify, bool* matchTouched)
{
    return TileHost(*this).book().addView(view, notify, matchTouched);
}

bool qzNavMenuItem::insertViewImpl(qzIView* view, int position, bool notify, bool* matchTouched)
{
    return TileHost(*this).book().insertView(view, position, notify, matchTouched);
}

bool qzNavMenuItem::removeViewImpl(qzIView* view, bool notify, bool* matchTouched)
{
    return TileHost(*this).book().removeView(view, notify, matchTouched);
}

bool qzNavMenuItem::insertViews(std::vector<qzIView*>& views, std::vector<int>* positions)
{
    return TileHost(*this).book().insertViews(views, positions);
}

bool qzNavMenuItem::removeViews(std::vector<qzIView*>& views)
{
    return TileHost(*this).book().removeViews(views);
}

bool qzNavMenuItem::removeWidget(qzIWidget* widget)
{
    return TileHost(*this).book().removeWidget(widget);
}

bool qzNavMenuItem::removePage(qzIPageView* page)
{
    return TileHost(*this).book().removePage(page);
}

bool qzNavMenuItem::removePageAt(int index)
{
    return TileHost(*this).book().removePageAt(index);
}

void qzNavMenuItem::collectViews(std::vector<qzIView*>& out, bool selected, bool ignoreMatch)
{
    TileHost(*this).book().collectViews(out, selected, ignoreMatch);
}

void qzNavMenuItem::collectAllViews(std::vector<qzIView*>& out)
{
    TileHost(*this).book().collectAllViews(out);
}

bool qzNavMenuItem::onWidgetChanged(qzIWidget* widget, qzIWidget* previous)
{
    return TileHost(*this).book().onWidgetChanged(widget, previous);
}

void qzNavMenuItem::beginUpdate()
{
    // The matching endUpdate runs on another TileHost, so the nesting depth is counted in the
    // row's m_updateDepth.
    TileHost(*this).book().beginUpdate();
}

bool qzNavMenuItem::endUpdate(bool inTransaction)
{
    return TileHost(*this).book().endUpdate(inTransaction);
}

void qzNavMenuItem::shiftViewPositions(int from, int delta, int to)
{
    TileHost(*this).book().shiftViewPositions(from, delta, to);
}
