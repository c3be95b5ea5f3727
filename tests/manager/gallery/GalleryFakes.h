/*
 * Supplies simple gallery parts that record calls and keep plain public fields, so tests can set a
 * state and read back what was asked. The window parts share one template that answers the layout
 * questions from the wx window itself. A row, when switched on, hands its pages to the browser,
 * and each page holds tiles up to a fixed capacity. Methods that the tests do not depend on do
 * nothing or return a fixed value, so a result from them says nothing about real behaviour.
 */
#pragma once
// Small stand-ins for the gallery parts the main window, its menu and its browser hold but do not define:
// group rows, pages, tiles, a name match, the menu toolbar, the action bar and a browser for the pager.
#include "manager/gallery/model/qzIBrowserControlBtOption.h"
#include "tests/manager/gallery/model/NullManagerBrowser.h"
#include "manager/gallery/model/qzINavMenuItem.h"
#include "manager/gallery/model/qzIPageItemMatch.h"
#include "manager/gallery/model/qzIPageItemView.h"
#include "manager/gallery/model/qzIPageView.h"
#include "share/qzIGroup.h"
#include "share/qzIView.h"
#include "toolkit/qzBitmapToggleButton.h"
#include "toolkit/qzIBufferObject.h"
#include "toolkit/qzMargins.h"
#include "toolkit/qzTransPanel.h"
#include <string>
#include <vector>

namespace galleryfake {

// A toolkit window as an item of the layout lists.
template <class Window, class Item>
class WindowItem : public Window, public Item
{
public:
    using Window::Window;
    // The base class is a template parameter, so its members have to be named through Window to be
    // found.
    wxPoint getPosition() override { return Window::GetPosition(); }
    wxSize getSize() override { return Window::GetSize(); }
    bool moveTo(const wxPoint& position, HDWP batch) override { return qzMoveWindowTo(this, position, batch); }
    wxWindow* getWindow() override { return this; }
    // The cast selects the toolkit part of the object, so Window has to derive from qzTransChild.
    qzITransObject* getTransObject() override { return static_cast<qzTransChild*>(this); }
    void enableItem(bool) override {}
    // Goes through wx's Destroy, not delete; the pointer must not be used afterwards.
    void destroyItem() override { Window::Destroy(); }
};

// A tile known only by its name, with no view behind it: getView returns null, so code under test
// must not expect one. Selection is not stored, but each redraw request is counted.
class Tile : public WindowItem<qzTransPanel, qzIPageItemView>
{
public:
    Tile(qzITransObject* parentObject, wxWindow* parent, const wxString& name)
        : WindowItem(parentObject, true, parent, wxID_ANY, wxDefaultPosition, wxSize(84, 99)), name(name)
    {
    }
    wxString name;
    // Set by a test to make the tile wait for its thumbnail; loadThumbnail clears it.
    bool pending = false;
    int selectionRedraws = 0;

    void updateWidget(qzIWidget*) override {}
    qzIView* getView() override { return nullptr; }
    void attachView(qzIView*) override {}
    qzIPageItemView* clone(qzITransObject* parentObject, wxWindow* parent) override
    {
        // Only the name is carried over: the copy starts with nothing pending and a redraw count
        // of 0.
        return new Tile(parentObject, parent, name);
    }
    wxRect getThumbnailRect() override { return wxRect(); }
    qzStaticBitmap* getThumbnailControl() override { return nullptr; }
    bool isThumbnailPending() override { return pending; }
    void loadThumbnail() override { pending = false; }
    void setSelected(bool) override {}
    bool isSelected() override { return false; }
    void onSelectionChanged() override { ++selectionRedraws; }
};

// A page of one browser width holding up to capacity tiles.
class Page : public WindowItem<qzTransPanel, qzIPageView>, public qzIBufferObject
{
public:
    // The size is read from the parent's client area at construction, so the parent needs its
    // final size by then.
    Page(qzITransObject* parentObject, wxWindow* parent, int capacity = 3)
        : WindowItem(parentObject, true, parent, wxID_ANY, wxDefaultPosition, parent->GetClientSize()),
          m_capacity(capacity)
    {
    }
    // Adds a tile of that name.
    Tile* add(const wxString& name)
    {
        // Goes straight into the list without the capacity check of insertView, so a test can fill
        // a page beyond its limit; the tile's parent is the page.
        Tile* tile = new Tile(this, this, name);
        tiles.push_back(tile);
        return tile;
    }
    std::vector<qzIPageItemView*> tiles;
    wxString emptyText;
    // Total of thumbnails loaded over all calls, while loadPendingViews returns the number of one
    // call.
    int loads = 0;

    int insertView(qzIPageItemView* item, int index, bool) override
    {
        // A full page refuses with -2 and leaves the tile to the caller. The test is >=, so a page
        // overfilled through add refuses too.
        if (static_cast<int>(tiles.size()) >= m_capacity)
            return -2;
        // A negative index or one past the end means append: with two tiles, -1 becomes 2, and 2
        // is returned as the actual position.
        if (index < 0 || index > static_cast<int>(tiles.size()))
            index = static_cast<int>(tiles.size());
        tiles.insert(tiles.begin() + index, item);
        return index;
    }
    qzIPageItemView* removeViewAt(int, bool) override { return nullptr; }
    qzIPageItemView* findView(qzIView*, int*) override { return nullptr; }
    qzIPageItemView* findViewByWidget(qzIWidget*, int*) override { return nullptr; }
    qzIPageItemView* viewAt(int index) override
    {
        return index >= 0 && index < static_cast<int>(tiles.size()) ? tiles[index] : nullptr;
    }
    // Room is a matter of count alone; the size asked about is ignored, so tests can predict when
    // a page is full.
    bool canFit(const wxSize&) override { return static_cast<int>(tiles.size()) < m_capacity; }
    int capacity() override { return m_capacity; }
    int viewCount() override { return static_cast<int>(tiles.size()); }
    qzIPageView* createNextPage(qzITransObject* parentObject, wxWindow* parent) override
    {
        // The new page is empty and inherits the capacity, so a chain of pages breaks at the same
        // count throughout.
        return new Page(parentObject, parent, m_capacity);
    }
    void setEmptyText(const wxString& text) override { emptyText = text; }
    wxString getEmptyText() override { return emptyText; }
    bool isAllSelected() override { return true; }
    void collectSelected(std::vector<qzIView*>&, bool) override {}
    // Loads at most max waiting tiles, in page order. With three waiting and a max of 2, the first
    // two are loaded, 2 is returned and hasPendingViews stays true for the third; a max of 0 loads
    // nothing.
    int loadPendingViews(int max) override
    {
        int loaded = 0;
        for (qzIPageItemView* tile : tiles)
            if (loaded < max && tile->isThumbnailPending()) {
                tile->loadThumbnail();
                ++loaded;
            }
        loads += loaded;
        return loaded;
    }
    bool hasPendingViews() override
    {
        for (qzIPageItemView* tile : tiles)
            if (tile->isThumbnailPending())
                return true;
        return false;
    }
    qzIBufferObject* getBufferObject() override { return this; }
    // Converts the window's origin to the screen and back into the page: with the page's client
    // area at (100, 50) and the window's at (120, 80) the result is (20, 30).
    wxPoint getOffsetIn(wxWindow* window) override { return ScreenToClient(window->ClientToScreen(wxPoint(0, 0))); }
    wxPoint getScrollOffset() override { return wxPoint(0, 0); }
    wxRect getRect() override { return GetClientRect(); }
    wxSize getSize() override { return GetSize(); }

private:
    int m_capacity;
};

// Keeps the tiles whose name holds the text; counts its references.
class NameMatch : public qzIPageItemMatch
{
public:
    // The text is lowered once here and each name in matches, so case does not count: "CL" finds
    // "Clock".
    explicit NameMatch(const wxString& text) : text(text.Lower()) {}
    long addRef() override { return ++count; }
    // The last release deletes the object, so the count is copied to a local first and returned
    // from there. It must live on the heap.
    long release() override
    {
        const long left = --count;
        if (left == 0)
            delete this;
        return left;
    }
    bool matches(qzIPageItemView* item) override
    {
        // An item that is not a Tile gives null here and counts as no match.
        Tile* tile = dynamic_cast<Tile*>(item);
        return tile && tile->name.Lower().Contains(text);
    }
    wxString text;
    // Starts at 1: the creator holds the first reference and has to release it.
    long count = 1;
};

// A menu row: records what the menu and the window asked of it; activation puts its pages into the browser.
class Row : public WindowItem<qzBitmapToggleButton, qzINavMenuItem>
{
public:
    Row(qzITransObject* parentObject, wxWindow* parent, qzIGroup* group)
        : WindowItem(parentObject, true, parent, wxID_ANY, wxNullBitmap, wxDefaultPosition, wxSize(149, 25)),
          m_group(group)
    {
    }
    // What happened to the row, in order: "on", "off", "add", "insert 3", "remove", "changed", "release".
    std::vector<std::string> calls;
    std::vector<Page*> pages;
    // Independent of the pages list: a test sets it freely, getPageCount reports it and
    // releasePages sets it to 0 without touching the real pages.
    int pagesHeld = 0;  // what the clean-up sees
    unsigned long lastActive = 0;
    bool active = false;
    // Written when the row is switched off and used when it is switched on again, so the row
    // returns to the page it was left on.
    int pageToShow = 0;
    qzMargins layout;

    bool onToggledOn(qzIManagerBrowser* browser) override
    {
        calls.push_back("on");
        active = true;
        // Without a browser the activation is still recorded and succeeds, but no page is made.
        if (!browser)
            return true;
        // A row without pages gets one on its first activation, as a child of the browser's
        // window; later activations reuse it.
        if (pages.empty())
            pages.push_back(new Page(browser->getTransObject(), browser->getWindow()));
        for (Page* page : pages) {
            page->Show();
            browser->addPage(page);
        }
        // Comes after all pages were added, because the remembered index may refer to any of them.
        browser->gotoPage(pageToShow, true, true);
        return true;
    }
    bool onToggledOff(qzIManagerBrowser*, _qzPageSet* taken, int pageIndex) override
    {
        calls.push_back("off");
        active = false;
        pageToShow = pageIndex;
        // Only the number of pages handed back is kept, with 0 for a null set. The row's own list
        // stays as it is, so the next activation adds the same pages again.
        takenBack = taken ? taken->pages.size() : 0;
        return true;
    }
    size_t takenBack = 0;

    AutoCleanComInterface<qzIGroup>& getGroup(AutoCleanComInterface<qzIGroup>& out) override
    {
        out = AutoCleanComInterface<qzIGroup>(m_group.get(), true);
        return out;
    }
    qzIGroup* getGroup() override { return m_group.get(); }
    void beginRename() override {}
    bool addView(qzIView* view) override { return record("add", view); }
    // The position becomes part of the text, so a test can compare it: position 3 gives "insert
    // 3".
    bool insertView(qzIView* view, int position) override { return record("insert " + std::to_string(position), view); }
    bool insertViews(std::vector<qzIView*>&, std::vector<int>*) override { return true; }
    bool removeViews(std::vector<qzIView*>&) override { return true; }
    bool removeView(qzIView*) override
    {
        calls.push_back("remove");
        return true;
    }
    bool removeWidget(qzIWidget*) override { return true; }
    bool removePage(qzIPageView*) override { return true; }
    bool removePageAt(int) override { return true; }
    void collectViews(std::vector<qzIView*>&, bool, bool) override {}
    bool onWidgetChanged(qzIWidget*, qzIWidget*) override
    {
        calls.push_back("changed");
        return true;
    }
    // Counts the real pages; getPageCount below reports the separate number meant for the
    // clean-up.
    int pageCount() override { return static_cast<int>(pages.size()); }
    qzIPageView* pageAt(int) override { return nullptr; }
    int viewCount() override { return 0; }
    qzIPageItemView* viewAt(int) override { return nullptr; }
    void beginUpdate() override {}
    bool endUpdate(bool) override { return true; }
    void collectAllViews(std::vector<qzIView*>&) override {}
    const qzMargins& getPageLayout() override { return layout; }
    wxSize& getItemViewSize(wxSize& out, qzIView*) override { return out = wxSize(84, 99); }
    void reloadFromServer(bool) override {}

    // Selection is the toggle state of the button itself, so isSelected also follows a change made
    // through the button.
    void setSelected(bool selected) override { setToggled(selected); }
    bool isSelected() override { return isToggled(); }
    void onSelectionChanged() override {}

    int getPageCount() override { return pagesHeld; }
    void releasePages() override
    {
        calls.push_back("release");
        pagesHeld = 0;
    }
    bool isActive() override { return active; }
    unsigned long getLastActiveTime() override { return lastActive; }
    // Drag and highlight requests report success but are not stored: isDragging and
    // isDropHighlight stay false.
    bool setDragging(bool) override { return true; }
    bool setDropHighlight(bool) override { return true; }
    bool isDragging() override { return false; }
    bool isDropHighlight() override { return false; }

private:
    bool record(const std::string& what, qzIView* view)
    {
        calls.push_back(what);
        // Adding or inserting a view hands one reference over to the row. The row keeps no views,
        // so it gives that reference up at once; a null view is only recorded.
        if (view)
            view->Release();
        return true;
    }
    AutoCleanComInterface<qzIGroup> m_group;
};

// As wide as a Row, 149 pixels, but lower. The item and row fields are not changed by the class
// itself: they start as null and -1 for no row.
class Toolbar : public WindowItem<qzTransPanel, qzILayoutListItem>
{
public:
    Toolbar(qzITransObject* parentObject, wxWindow* parent)
        : WindowItem(parentObject, true, parent, wxID_ANY, wxDefaultPosition, wxSize(149, 19))
    {
    }
    qzINavMenuItem* item = nullptr;
    int row = -1;

};

class ActionBar : public qzIBrowserControlBtOption
{
public:
    void showButtons(int mask) override { masks.push_back(mask); }
    // The masks in call order, so the last entry is the latest request and the size tells how
    // often the buttons were set.
    std::vector<int> masks;
};

// Records the pager's turns.
class Browser : public NullManagerBrowser
{
public:
    std::vector<int> turns;  // the pages of gotoPage(page, false, true)

    bool gotoPage(int page, bool jump, bool notify) override
    {
        // Only turns without a jump and with notification are kept. gotoPage(2, false, true) adds
        // 2, while the call a Row makes on activation, with jump set, is left out; both return
        // true.
        if (!jump && notify)
            turns.push_back(page);
        return true;
    }
};

}  // namespace galleryfake
