#pragma once
// The widget browser in the middle of the main window: one page of tiles at a time, scrolled
// sideways, filtered by a match. The pages belong to the active menu item; the browser owns only
// the result pages it makes while a match is in force.
#include "manager/gallery/model/qzPageSet.h"
#include <wx/string.h>

class qzIPageItemMatch;
class qzITransObject;
class qzIWidget;
class qzILayoutListItem;
struct qzMargins;
class wxMouseEvent;
class wxWindow;

// Pages pass in and out as the list-item side of qzIPageView.
class qzIManagerBrowser
{
public:
    virtual ~qzIManagerBrowser() {}

    // Takes over the caller's reference; a match already in force is cleared first.
    virtual void applyMatch(qzIPageItemMatch* match) = 0;
    // Keeps the tiles whose widget name contains the text, case ignored.
    virtual void searchAnyString(const wxString& text) = 0;
    // No reference added; null when no match is held.
    virtual qzIPageItemMatch* getMatch() = 0;
    // jump: at once, else animated; notify: the pager hears of the page.
    virtual bool gotoPage(int page, bool jump, bool notify) = 0;
    // animationOnly false: anything but rest; true: an animation runs.
    virtual bool isBusy(bool animationOnly) = 0;
    // The touch pad's mouse events, positions in pad coordinates.
    virtual void onMouseDown(wxMouseEvent& event) = 0;
    virtual void onMouseUp(wxMouseEvent& event) = 0;
    virtual void onMouseMotion(wxMouseEvent& event) = 0;
    virtual void pagePrevious() = 0;
    virtual void pageNext() = 0;
    // Returns the page's index; while a match is in force it goes to the saved set only.
    virtual int addPage(qzILayoutListItem* page) = 0;
    // Takes a page of the unfiltered set out and returns it, index -1 the last page; null when there is none.
    virtual qzILayoutListItem* removePageAt(int index) = 0;
    // A page of the unfiltered set; null past the displayed pages.
    virtual qzILayoutListItem* pageAt(int index) = 0;
    // index -1 is the last page.
    virtual bool isPageAt(qzILayoutListItem* page, int index) = 0;
    // Hands every unfiltered page to the caller; always true.
    virtual bool takePages(_qzPageSet& out) = 0;
    virtual qzITransObject* getTransObject() = 0;
    virtual wxWindow* getWindow() = 0;
    virtual void detachPages(_qzPageSet& out, bool hide) = 0;
    virtual void attachPages(_qzPageSet& in, bool destroyCurrent, bool show) = 0;
    virtual bool hasMatch() = 0;
    // Drops the match and shows the real pages again.
    virtual void clearMatch() = 0;
    // Applies the held match again, keeping the page shown.
    virtual void reapplyMatch() = 0;
    // Refreshes the result tiles of a changed widget; previous is its state before (no reference passes).
    virtual void updateItemView(qzIWidget* widget, qzIWidget* previous) = 0;
    // Index of the displayed page.
    virtual int getCurrentPageIndex() = 0;
    // The page of the unfiltered view: with a match, the one shown when the filter started.
    virtual int getCurrentPage() = 0;
    // The displayed page at the index, null past the end.
    virtual qzILayoutListItem* listPageAt(int index) = 0;
    virtual void setPageLayout(const qzMargins& margins) = 0;
};
