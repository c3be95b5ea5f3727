#pragma once
// The bookkeeping of a group row's tiles: tiles are added, inserted and removed so that every page but
// the last is full, the tile list holds the pages' tiles in page order, and every view's position in the
// group equals its tile's index. A tile never changes page: where tiles must flow to the next or the
// previous page, a new tile of the same view takes its place there. The book works on the row's own
// members; the row makes pages and tiles through the host.
#include <wx/gdicmn.h>
#include <vector>

class qzIManagerBrowser;
class qzIPageItemView;
class qzIPageView;
class qzIView;
class qzIWidget;

class qzTileBookHost
{
public:
    // A new last page, already appended to the pages; null when it cannot be made.
    virtual qzIPageView* createPage() = 0;
    // A new tile on the page (null: the last), appended to the tile list; the caller places it.
    virtual qzIPageItemView* createItemView(qzIPageView* page, bool show) = 0;
    // The browser shows the row's pages.
    virtual bool isActive() = 0;
    virtual wxSize itemViewSize(qzIView* view) = 0;
    // The row's own operations, so that a row that replaces one takes part in the batches.
    virtual bool addViewImpl(qzIView* view, bool notify, bool* matchTouched) = 0;
    virtual bool insertViewImpl(qzIView* view, int position, bool notify, bool* matchTouched) = 0;
    virtual bool removeViewImpl(qzIView* view, bool notify, bool* matchTouched) = 0;
    virtual bool beginDatabase() = 0;
    virtual bool commitDatabase() = 0;

protected:
    ~qzTileBookHost() {}
};

class qzTileBook
{
public:
    qzTileBook(qzTileBookHost& host, std::vector<qzIPageView*>& pages, qzIPageView*& lastPage,
               std::vector<qzIPageItemView*>& tiles, qzIManagerBrowser*& browser, int& updateDepth);

    // add and insert take over the caller's reference in every case. matchTouched (may be null) is set
    // when the browser's match must be applied again; without it the match is applied at once.
    bool addView(qzIView* view, bool notify, bool* matchTouched);
    bool insertView(qzIView* view, int position, bool notify, bool* matchTouched);
    bool removeView(qzIView* view, bool notify, bool* matchTouched);
    bool removeWidget(qzIWidget* widget);
    bool insertViews(std::vector<qzIView*>& views, std::vector<int>* positions);
    bool removeViews(std::vector<qzIView*>& views);
    bool removePage(qzIPageView* page);
    bool removePageAt(int index);
    void collectViews(std::vector<qzIView*>& out, bool selected, bool ignoreMatch);
    void collectAllViews(std::vector<qzIView*>& out);
    bool onWidgetChanged(qzIWidget* widget, qzIWidget* previous);
    void beginUpdate() { ++m_updateDepth; }
    bool endUpdate(bool inTransaction);

    void shiftViewPositions(int from, int delta, int to);
private:
    // Takes the tile off the page, pulling the first tile of every later page back one page; null when
    // there is no such tile. The caller destroys it.
    qzIPageItemView* removeItemViewAt(int pageIndex, int index);
    // The same, then the tile destroyed and an emptied last page dropped; false when there is no such tile.
    bool dropItemViewAt(int pageIndex, int index, bool notify, bool* matchTouched);
    bool needsNewPage(qzIView* view);
    // Tile and view go together: the view gets a reference for the tile, its position, and is written.
    void bindTile(qzIPageItemView* tile, qzIView* view, long long position);
    // Puts the bound tile on the page; a page that refuses it gets no tile and the call fails.
    bool placeTile(qzIPageItemView* tile, qzIPageView* page, int offset, bool notify, bool* matchTouched);
    void moveLastTilesOnFrom(int pageIndex);
    void pullFirstTilesBackFrom(int pageIndex);
    void dropEmptyLastPage();
    void forgetView(qzIView* view);
    void rebuildTileList();
    void followMatch(qzIPageItemView* tile, bool notify, bool* matchTouched);
    int pageIndexOf(qzIPageView* page) const;
    std::vector<qzIPageItemView*> tilesOf(qzIPageView* page) const;

    qzTileBookHost& m_host;
    std::vector<qzIPageView*>& m_pages;
    qzIPageView*& m_lastPage;
    std::vector<qzIPageItemView*>& m_tiles;
    qzIManagerBrowser*& m_browser;
    int& m_updateDepth;
};
