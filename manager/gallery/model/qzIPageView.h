#pragma once
// One page of tiles in the widget browser: a grid of equal cells (or free sizes on the search page)
// that refuses tiles beyond its capacity and shows a text while it holds none.
#include "manager/gallery/model/qzIPageMemoryCleanup.h"
#include "toolkit/qzILayoutListItem.h"
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <vector>

class qzIPageItemView;
class qzITransObject;
class qzIView;
class qzIWidget;
class wxWindow;

class qzIPageView : public qzILayoutListItem, public qzIPageMemoryCleanup
{
public:
    // index -1 appends; delayed merges the repaint into the next screen paint.
    // Returns the tile's index, or -2 when the page is full (nothing changes then).
    virtual int insertView(qzIPageItemView* item, int index, bool delayed) = 0;
    // index -1 is the last tile. The removed tile's window is left to the caller; null when none.
    virtual qzIPageItemView* removeViewAt(int index, bool delayed) = 0;
    // The tile showing an equal view; index (may be null) receives its index, -2 when none.
    virtual qzIPageItemView* findView(qzIView* view, int* index) = 0;
    // The widget's tile outside the desktop group (its view has no instance); index as for findView.
    virtual qzIPageItemView* findViewByWidget(qzIWidget* widget, int* index) = 0;
    virtual qzIPageItemView* viewAt(int index) = 0;
    // Whether one more tile of that size fits.
    virtual bool canFit(const wxSize& itemSize) = 0;
    // Tiles per page; -1 on a page that takes any number.
    virtual int capacity() = 0;
    virtual int viewCount() = 0;
    // A page of the same kind and settings, without tiles; the caller adds it to its pages and shows it.
    virtual qzIPageView* createNextPage(qzITransObject* parentObject, wxWindow* parent) = 0;
    virtual void setEmptyText(const wxString& text) = 0;
    virtual wxString getEmptyText() = 0;
    // True also for a page without tiles.
    virtual bool isAllSelected() = 0;
    // Appends the views of the tiles whose selection equals selected, one reference each for the caller.
    virtual void collectSelected(std::vector<qzIView*>& out, bool selected) = 0;
    // Loads up to max waiting thumbnails in page order; returns how many it loaded.
    virtual int loadPendingViews(int max) = 0;
    virtual bool hasPendingViews() = 0;
};
