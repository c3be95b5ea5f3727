#pragma once
// The panel in the middle of the main window that shows the active group's tiles one page at a time:
// the pages stand side by side in one unbounded row and the panel scrolls the row sideways (see
// BrowserScroll). The pages belong to the active menu row; the browser makes and destroys only the
// result pages of a search. Thumbnails are loaded a few at a time while idle, the current page first.
#include "manager/gallery/model/BrowserScroll.h"
#include "manager/gallery/model/qzIManagerBrowser.h"
#include "toolkit/qzLayoutInnerList.h"
#include "toolkit/qzTransPanel.h"
#include <wx/timer.h>
#include <vector>

class qzIBrowserPageControl;
class qzIPageItemView;
class qzIPageView;
class wxIdleEvent;

class qzManagerWidgetBrowser : public qzTransPanel, public qzIManagerBrowser, private BrowserScrollHost
{
public:
    static const wxString NoMatchText;
    // Tiles loaded per idle event, and how long after the last drag motion loading waits.
    static constexpr int LoadBudget = 2;
    static constexpr int LoadPauseAfterDragMs = 600;

    qzManagerWidgetBrowser(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                           const wxPoint& pos, const wxSize& size, long style = 0,
                           const wxString& name = wxT("qzTransPanel"),
                           int features = ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
    ~qzManagerWidgetBrowser() override;

    // The pager that hears of the page count and the current page; null for none.
    void setPageControl(qzIBrowserPageControl* pager) { m_pager = pager; }

    void applyMatch(qzIPageItemMatch* match) override;
    void searchAnyString(const wxString& text) override;
    qzIPageItemMatch* getMatch() override { return m_match; }
    bool gotoPage(int page, bool jump, bool notify) override;
    bool isBusy(bool animationOnly) override;
    void onMouseDown(wxMouseEvent& event) override;
    void onMouseUp(wxMouseEvent& event) override;
    void onMouseMotion(wxMouseEvent& event) override;
    void pagePrevious() override;
    void pageNext() override;
    int addPage(qzILayoutListItem* page) override;
    qzILayoutListItem* removePageAt(int index) override;
    qzILayoutListItem* pageAt(int index) override;
    bool isPageAt(qzILayoutListItem* page, int index) override;
    bool takePages(_qzPageSet& out) override;
    qzITransObject* getTransObject() override { return this; }
    wxWindow* getWindow() override { return this; }
    void detachPages(_qzPageSet& out, bool hide) override;
    void attachPages(_qzPageSet& in, bool destroyCurrent, bool show) override;
    bool hasMatch() override { return m_match != nullptr; }
    void clearMatch() override;
    void reapplyMatch() override;
    void updateItemView(qzIWidget* widget, qzIWidget* previous) override;
    int getCurrentPageIndex() override { return m_scroll.currentPage(); }
    int getCurrentPage() override;
    qzILayoutListItem* listPageAt(int index) override;
    void setPageLayout(const qzMargins& margins) override;

    int displayedPageCount() const { return m_row.getItemCount(); }
    const BrowserScroll& scroll() const { return m_scroll; }
    // A match given while the browser scrolled, applied once it rests; null for none.
    qzIPageItemMatch* getWaitingMatch() const { return m_waitingMatch; }
    // One idle event's loading; true when more idle events are wanted.
    bool loadPendingThumbnails();

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void moveRow(int dx) override;
    int rowWidth() override;
    int pageCount() override { return m_row.getItemCount(); }
    void startTimer(int periodMs) override { m_timer.Start(periodMs, wxTIMER_CONTINUOUS); }
    void stopTimer() override { m_timer.Stop(); }
    void pageSettled(int page) override;
    unsigned long now() override;

    qzIPageView* displayedPage(int index) const;
    // The group's pages: the saved set while a match is in force, else the row.
    int unfilteredPageCount() const;
    void useOwnBuffer(qzILayoutListItem* page);
    void appendToRow(qzILayoutListItem* page);
    void emptyRow(bool destroyPages);
    void resetScroll();
    void tellPageCount();
    qzIPageView* newResultPage(qzIPageView* model);
    void showResults(const std::vector<qzIPageItemView*>& tiles, qzIPageView* model);
    void applyWaitingMatch();
    // Loads waiting thumbnails of page; false when it asks for more idle events and loading stops here.
    bool loadPage(int index, int& budget);

    void onScrollTimer(wxTimerEvent& event);
    void onIdle(wxIdleEvent& event);

    _qzPageSet m_saved;
    qzIPageItemMatch* m_match = nullptr;
    qzIPageItemMatch* m_waitingMatch = nullptr;
    qzLayoutInnerList m_row;
    wxTimer m_timer;
    BrowserScroll m_scroll;
    qzIBrowserPageControl* m_pager = nullptr;
};
