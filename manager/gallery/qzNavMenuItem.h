#pragma once
// One group row of the navigation menu: a toggle button labelled with the group's name that owns
// the pages of the group's tiles. It builds the pages at its first activation, hands them to the
// browser when active, keeps them in step with the group's views, renames its group in place and
// draws the feedback of a group drag. The recommend and search rows derive from it.
#include "manager/gallery/model/qzINavMenuItem.h"
#include "toolkit/qzBitmapToggleButton.h"
#include <vector>

class qzIManagerBrowser;
class qzIPageItemView;
class qzIPageView;
class qzPaintActionEvent;
class qzTextCtrl;
class qzWidgetPageView;
class wxFocusEvent;
class wxKeyEvent;

class qzNavMenuItem : public qzBitmapToggleButton, public qzINavMenuItem
{
public:
    qzNavMenuItem(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                  const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0,
                  const wxValidator& validator = wxDefaultValidator, const wxString& name = wxButtonNameStr);
    ~qzNavMenuItem() override;

    // Activation and deactivation.
    bool onToggledOn(qzIManagerBrowser* browser) override;
    bool onToggledOff(qzIManagerBrowser* browser, _qzPageSet* pages, int pageIndex) override;

    // The row's group and its rename.
    AutoCleanComInterface<qzIGroup>& getGroup(AutoCleanComInterface<qzIGroup>& out) override;
    qzIGroup* getGroup() override { return m_group.get(); }
    void beginRename() override;

    // Tile bookkeeping.
    bool addView(qzIView* view) override;
    bool insertView(qzIView* view, int position) override;
    bool insertViews(std::vector<qzIView*>& views, std::vector<int>* positions) override;
    bool removeViews(std::vector<qzIView*>& views) override;
    bool removeView(qzIView* view) override;
    bool removeWidget(qzIWidget* widget) override;
    bool removePage(qzIPageView* page) override;
    bool removePageAt(int index) override;
    void collectViews(std::vector<qzIView*>& out, bool selected, bool ignoreMatch) override;
    bool onWidgetChanged(qzIWidget* widget, qzIWidget* previous) override;
    void beginUpdate() override;
    bool endUpdate(bool inTransaction) override;
    void collectAllViews(std::vector<qzIView*>& out) override;

    // Pages and tiles.
    int pageCount() override;
    qzIPageView* pageAt(int index) override;
    int viewCount() override;
    qzIPageItemView* viewAt(int index) override;
    const qzMargins& getPageLayout() override;
    wxSize& getItemViewSize(wxSize& out, qzIView* view) override;
    // Nothing here: only rows fed by the server reload.
    void reloadFromServer(bool force) override;

    // As a row of the menu's list.
    wxPoint getPosition() override;
    wxSize getSize() override;
    bool moveTo(const wxPoint& position, HDWP batch) override;
    wxWindow* getWindow() override { return this; }
    qzITransObject* getTransObject() override;
    void enableItem(bool enable) override;
    // Destroys the pages, then the row.
    void destroyItem() override;
    void setSelected(bool selected) override;
    bool isSelected() override;
    void onSelectionChanged() override;

    // The menu's memory clean-up.
    int getPageCount() override;
    void releasePages() override;
    // The browser holds the row's first page at index 0.
    bool isActive() override;
    unsigned long getLastActiveTime() override;

    // Group drag feedback.
    bool setDragging(bool dragging) override;
    bool setDropHighlight(bool highlight) override;
    bool isDragging() override;
    bool isDropHighlight() override;

    // Takes over the caller's reference and shows the group's name.
    virtual void setGroup(qzIGroup* group);
    // matchTouched (may be null) receives whether the browser's match must be applied again;
    // without it the match is applied again at once.
    virtual bool removeViewImpl(qzIView* view, bool notify, bool* matchTouched);
    // Take over the caller's reference in every case.
    virtual bool insertViewImpl(qzIView* view, int position, bool notify, bool* matchTouched);
    virtual bool addViewImpl(qzIView* view, bool notify, bool* matchTouched);
    virtual void onRenameEnd(wxFocusEvent& event);
    // forgetPageIndex: the next activation starts on the first page.
    virtual void releasePages(bool forgetPageIndex);
    // A new last page, appended to the pages; null when it cannot be made.
    virtual qzIPageView* createPage(qzIManagerBrowser* browser);
    // A new tile on the page (null: the last page), appended to the tiles; the caller places it.
    virtual qzIPageItemView* createItemView(qzIPageView* page, bool show);

    // Positions from..to (to -1: no bound) of the tiles' views move by delta.
    void shiftViewPositions(int from, int delta, int to);

protected:
    // Paints the button, then the drag frame and the drop line.
    void onPaintAction(qzPaintActionEvent& event) override;
    // The new page becomes the row's last one, shown in the browser while the row is active.
    void adoptPage(qzWidgetPageView* page, qzIManagerBrowser* browser);

    AutoCleanComInterface<qzIGroup> m_group;
    // Windows whose parent is the browser's window; the row creates and destroys them.
    std::vector<qzIPageView*> m_pages;
    qzTextCtrl* m_renameBox = nullptr;
    // The browser of the last activation.
    qzIManagerBrowser* m_browser = nullptr;
    // Where appended tiles go; null without pages.
    qzIPageView* m_lastPage = nullptr;
    // Page by page, in order.
    std::vector<qzIPageItemView*> m_tiles;
    // The browser's page at the last deactivation.
    int m_pageIndex = 0;
    int m_updateDepth = 0;
    unsigned long m_lastActiveTime = 0;
    bool m_dragging = false;
    bool m_dropHighlight = false;

private:
    static void initSkin();
    void onButtonClicked(wxCommandEvent& event);
    void onKeyUp(wxKeyEvent& event);
    void onRenameEnter(wxCommandEvent& event);
    // Activation, rename and drag feedback helpers.
    // Destroys every page with its tiles.
    void destroyPages();
    // Pages the group's views, from the first; false when no page could be made.
    void buildPages(qzIManagerBrowser* browser);
    // Paints the page with the waiting text at once, then leaves it to paint its own text.
    void paintWaitingText(qzIPageView* page);
    // Destroys a tile the build left out and forgets it.
    void dropTile(qzIPageItemView* tile);

    // Tile bookkeeping helpers.
    // The row as the tile book's host; made for each call (qzNavMenuItemTiles.cpp).
    class TileHost;
};
