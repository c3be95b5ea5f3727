#pragma once
// The manager's main window: the navigation menu on the left, the paged widget browser with its
// touch pad, pager and action bar, the caption and the search box. It holds no widget data of its
// own; library changes reported to it go to the menu's items.
#include "share/ScopeAutoCleanup.h"
#include "toolkit/WindowPtr.h"
#include "toolkit/qzBmpBlendWindow.h"
#include "toolkit/qzKeptPicture.h"
#include <wx/timer.h>
#include <memory>

class qzIBrowserControlBtOption;
class qzIBrowserPageControl;
class qzIManagerBrowser;
class qzINavMenu;
class qzIView;
class qzIWidget;
class qzBitmapButton;
class qzBitmapLabelButton;
class qzBrowserPageControl;
class qzManagerBtOptionGrp;
class qzManagerCaption;
class qzManagerWidgetBrowser;
class qzMWCategorySelectionList;
class qzPaintActionEvent;
class qzStaticBitmap;
class qzStaticText;
class qzTextCtrl;
class qzTransPanel;
class wxMouseCaptureLostEvent;

class qzManagerWindow : public qzBmpBlendWindow
{
public:
    // Builds the window hidden; its creator shows it.
    qzManagerWindow();
    // Tells the application object first.
    ~qzManagerWindow() override;

    // A view was added to its group. Takes over the caller's reference for the call; each item
    // showing the group gets a reference of its own.
    void onViewAdded(qzIView* view);
    void onViewInserted(qzIView* view, int position);
    // Every item showing the view's group, or every item when the view has no group; no reference taken.
    void onViewRemoved(RawPtr<qzIView> view);
    // Both passed unchanged to every item; other is the widget's state before the change.
    void onWidgetChanged(RawPtr<qzIWidget> widget, RawPtr<qzIWidget> other);

    // Each null while the part does not exist.
    qzINavMenu* getNavMenu();
    qzIManagerBrowser* getBrowser();
    qzManagerCaption* getCaption();
    qzIBrowserPageControl* getPageControl();
    qzIBrowserControlBtOption* getActionBar();

    // Hiding clears a search match in force first.
    void showSearchControls(bool show);
    // Drops the browser's match and empties the search box.
    void clearSearch();

    // Stops the timers and the screen-paint timer before the base destroys the window.
    bool Destroy() override;
    // Drops the minimise button's hover or pressed look.
    void onRestore(bool restored) override;
    virtual void onPaintAction(qzPaintActionEvent& event);
    void OnActivate(wxActivateEvent& event) override;

    static constexpr int HideButtonsDelayMs = 300;
    static constexpr int RepeatPeriodMs = 1000;

    // The timers' work, callable by tests.
    void onHideTimer(wxTimerEvent& event);
    void onRepeatTimer(wxTimerEvent& event);
    bool isHideTimerRunning() const { return m_hideTimer.IsRunning(); }
    bool isRepeatTimerRunning() const { return m_repeatTimer.IsRunning(); }

    qzTransPanel* getTouchPad() const { return m_touchPad.get(); }
    // Null until the pointer first came onto the pad.
    qzBitmapLabelButton* getPageButton(bool next) const { return next ? m_nextButton.get() : m_previousButton.get(); }
    qzTextCtrl* getSearchBox() const { return m_searchBox.get(); }
    qzBitmapLabelButton* getSearchButton() const { return m_searchButton.get(); }
    // Null until a search first put a match in force.
    qzBitmapLabelButton* getClearSearchButton() const { return m_clearSearchButton.get(); }
    qzBitmapButton* getCloseButton() const { return m_closeButton.get(); }
    qzBitmapButton* getMinimiseButton() const { return m_minimiseButton.get(); }
    const wxString& getLastSearchText() const { return m_lastSearch; }
    bool isPadDragging() const { return m_padDragging; }

private:
    static void loadSkins();
    void createChildren();
    void createTopBar();
    void createTouchPad();
    void createSearchControls();
    void createPageButtons();
    qzBitmapLabelButton* newPageButton(const wxPoint& position, bool next);
    void showPageButtons(bool show);
    void showClearSearchButton(bool show);
    template <class Visit> void forEachMenuItem(Visit visit);
    // Takes over the caller's reference to view.
    template <class Hand> void handToRowsOfItsGroup(qzIView* view, Hand hand);
    // The pad's drag ends as if the left button had come up there.
    void endPadDrag(wxMouseEvent& release);

    void onCloseClicked(wxCommandEvent& event);
    void onMinimiseClicked(wxCommandEvent& event);
    void onSearch();
    void onSearchEnter(wxCommandEvent& event);
    void onSearchClicked(wxCommandEvent& event);
    void onSearchKillFocus(wxFocusEvent& event);
    void onClearSearchClicked(wxCommandEvent& event);
    void onPadLeftDown(wxMouseEvent& event);
    void onPadMotion(wxMouseEvent& event);
    void onPadLeftUp(wxMouseEvent& event);
    void onPadCaptureLost(wxMouseCaptureLostEvent& event);
    void onPadEnterLeave(wxMouseEvent& event);
    void onPreviousPageClicked(wxCommandEvent& event);
    void onNextPageClicked(wxCommandEvent& event);
    void onPageButtonMotion(wxMouseEvent& event);
    void onPageButtonLeftDown(wxMouseEvent& event);
    void onPageButtonLeftUp(wxMouseEvent& event);

    WindowPtr<qzBitmapButton> m_closeButton;
    WindowPtr<qzBitmapButton> m_minimiseButton;
    WindowPtr<qzStaticBitmap> m_topBar;
    WindowPtr<qzStaticBitmap> m_title;
    WindowPtr<qzTransPanel> m_touchPad;
    WindowPtr<qzBitmapLabelButton> m_previousButton;
    WindowPtr<qzBitmapLabelButton> m_nextButton;
    qzKeptPicture m_background{EPB_REPLACES_BENEATH};  // the skin's picture never changes while it runs
    bool m_padDragging = false;
    wxTimer m_repeatTimer;
    bool m_repeated = false;
    wxTimer m_hideTimer;
    WindowPtr<qzMWCategorySelectionList> m_menu;
    WindowPtr<qzManagerWidgetBrowser> m_browser;
    std::unique_ptr<qzManagerCaption> m_caption;
    WindowPtr<qzTextCtrl> m_searchBox;
    WindowPtr<qzBitmapLabelButton> m_clearSearchButton;
    WindowPtr<qzBitmapLabelButton> m_searchButton;
    wxString m_lastSearch;
    WindowPtr<qzBrowserPageControl> m_pager;
    std::unique_ptr<qzIBrowserControlBtOption> m_actionBar;
    std::unique_ptr<qzManagerBtOptionGrp> m_optionGroup;
};
