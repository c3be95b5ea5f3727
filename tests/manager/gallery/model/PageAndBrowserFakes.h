/*
 * Stands in for the views, pages and browser that gallery code works on, with results held in
 * public fields for the test to check. A page tracks its tiles twice: those it shows, which
 * inserting and removing change, and those made in its window, which the test or a tile has to
 * register itself. Destroying the page covers both lists. The browser adds records of calls on top
 * of the page list it inherits.
 */
#pragma once
// Pages and a browser in memory for the gallery tests: they keep what they are given and count the calls.
#include "manager/gallery/model/qzIPageItemMatch.h"
#include "manager/gallery/model/qzIPageItemView.h"
#include "manager/gallery/model/qzIPageView.h"
#include "tests/manager/gallery/model/PageListBrowser.h"
#include "share/qzIView.h"
#include "share/qzWidget.h"
#include <algorithm>
#include <vector>

class FakeView : public qzIView
{
public:
    explicit FakeView(int id, qzWidget* widget = nullptr) : id(id), widget(widget) {}
    long AddRef() override { return ++refs; }
    // The count may fall to zero without the view being deleted, so pointers to it stay usable in
    // the test.
    long Release() override { return --refs; }
    qzWidget* getWidget() override { return widget; }
    qzObjectIns* getObjectIns() override { return nullptr; }
    qzIGroup* getGroup() override { return nullptr; }
    long long getPosition() override { return position; }
    void setPosition(long long p) override { position = p; }
    bool save(bool) override
    {
        ++saves;
        // A copy taken at save time: a position set later changes the live value and leaves this
        // one behind.
        savedPosition = position;
        return true;
    }
    bool isSameView(qzIView* other) override { return other == this; }
    bool isSelected() override { return false; }
    void setSelected(bool) override {}
    bool isValid() override { return true; }
    bool remove() override { return true; }

    int id;
    long refs = 1;
    long long position = -1;
    long long savedPosition = -1;
    int saves = 0;
    qzWidget* widget = nullptr;
};

class FakePage : public qzIPageView
{
public:
    explicit FakePage(int capacity = 3) : cap(capacity) {}
    wxPoint getPosition() override { return wxPoint(); }
    wxSize getSize() override { return wxSize(); }
    bool moveTo(const wxPoint&, HDWP) override { return true; }
    wxWindow* getWindow() override { return nullptr; }
    qzITransObject* getTransObject() override { return nullptr; }
    void enableItem(bool) override {}
    // As a window does, the page takes every tile made in it along, whether it still shows it or not.
    void destroyItem() override
    {
        destroyed = true;
        // Works on a merged copy in which no shown tile is added twice: children A, B and tiles B,
        // C give A, B, C, so B is destroyed once.
        std::vector<qzIPageItemView*> going = children;
        for (qzIPageItemView* tile : tiles)
            if (std::find(going.begin(), going.end(), tile) == going.end())
                going.push_back(tile);
        // Both lists are emptied before the first tile is destroyed. A tile that calls forgetChild
        // from its own destroyItem then finds nothing to erase, and the loop over the copy is not
        // disturbed.
        children.clear();
        tiles.clear();
        for (qzIPageItemView* tile : going)
            tile->destroyItem();
    }
    // Takes the tile off the children only; if the page still shows it, it remains in the tiles.
    // An unknown tile changes nothing.
    void forgetChild(qzIPageItemView* tile) { children.erase(std::remove(children.begin(), children.end(), tile), children.end()); }
    qzIBufferObject* getBufferObject() override { return nullptr; }
    int insertView(qzIPageItemView* item, int index, bool) override
    {
        // A negative capacity means no limit, while 0 refuses every tile. With the default of 3,
        // the fourth insertion gets -2 and the page is left unchanged.
        if (refuse || (cap >= 0 && static_cast<int>(tiles.size()) >= cap))
            return -2;
        // An index outside the list appends: with two tiles, both -1 and 9 become 2, and that
        // final index is what the caller gets back.
        if (index < 0 || index > static_cast<int>(tiles.size()))
            index = static_cast<int>(tiles.size());
        tiles.insert(tiles.begin() + index, item);
        return index;
    }
    qzIPageItemView* removeViewAt(int index, bool) override
    {
        // -1 means the last tile. On an empty page it works out to -1 again and falls into the
        // null return below.
        if (index == -1)
            index = static_cast<int>(tiles.size()) - 1;
        if (index < 0 || index >= static_cast<int>(tiles.size()))
            return nullptr;
        qzIPageItemView* tile = tiles[index];
        // Only the shown list loses the tile. If it is also among the children, destroying the
        // page still destroys it.
        tiles.erase(tiles.begin() + index);
        return tile;
    }
    // On a miss the caller's index is left untouched, so it has meaning only when a tile is
    // returned.
    qzIPageItemView* findView(qzIView* view, int* index) override
    {
        for (size_t i = 0; i < tiles.size(); ++i)
            if (tiles[i]->getView() == view) {
                if (index)
                    *index = static_cast<int>(i);
                return tiles[i];
            }
        return nullptr;
    }
    qzIPageItemView* findViewByWidget(qzIWidget* widget, int* index) override
    {
        for (size_t i = 0; i < tiles.size(); ++i)
            if (tiles[i]->getView() && static_cast<qzIWidget*>(tiles[i]->getView()->getWidget()) == widget) {
                if (index)
                    *index = static_cast<int>(i);
                return tiles[i];
            }
        return nullptr;
    }
    qzIPageItemView* viewAt(int index) override
    {
        return index >= 0 && index < static_cast<int>(tiles.size()) ? tiles[index] : nullptr;
    }
    bool canFit(const wxSize&) override { return true; }
    int capacity() override { return cap; }
    int viewCount() override { return static_cast<int>(tiles.size()); }
    qzIPageView* createNextPage(qzITransObject*, wxWindow*) override { return nullptr; }
    void setEmptyText(const wxString& value) override { text = value; }
    wxString getEmptyText() override { return text; }
    bool isAllSelected() override { return false; }
    void collectSelected(std::vector<qzIView*>&, bool) override {}
    int loadPendingViews(int) override { return 0; }
    bool hasPendingViews() override { return false; }

    int cap;
    std::vector<qzIPageItemView*> tiles;
    // The tiles made in the page's window, shown or not, and not destroyed yet.
    std::vector<qzIPageItemView*> children;
    bool destroyed = false;
    bool refuse = false;
    wxString text;
};

class FakeBrowser : public PageListBrowser
{
public:
    // The match is neither stored nor released; a test that wants one in place sets the field
    // itself.
    void applyMatch(qzIPageItemMatch*) override {}
    qzIPageItemMatch* getMatch() override { return match; }
    bool gotoPage(int page, bool, bool) override
    {
        // Records the request without moving the current page, which changes only when the test
        // sets it.
        wentTo.push_back(page);
        return true;
    }
    qzILayoutListItem* removePageAt(int index) override
    {
        // Logs the index as it was asked for, so a request for the last page appears as -1 and not
        // as the index it resolves to.
        removedPages.push_back(index);
        return PageListBrowser::removePageAt(index);
    }
    bool takePages(_qzPageSet& out) override
    {
        // Detaching pages counts here too, because the inherited detachPages calls this override.
        ++taken;
        return PageListBrowser::takePages(out);
    }
    bool hasMatch() override { return match != nullptr; }
    void reapplyMatch() override { ++reapplied; }
    void updateItemView(qzIWidget*, qzIWidget*) override { ++itemViewUpdates; }
    int getCurrentPageIndex() override { return current; }
    int getCurrentPage() override { return current; }

    qzIPageItemMatch* match = nullptr;
    std::vector<int> removedPages;
    int reapplied = 0;
    int itemViewUpdates = 0;
    int current = 0;
    int taken = 0;
    std::vector<int> wentTo;
};
