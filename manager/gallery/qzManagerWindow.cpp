/*
 * Lays out the 811 by 620 main window and passes what the user does in it on to the menu and the
 * browser. The constructor loads the shared pictures, makes the child windows from them and then
 * links those to each other, in that order. Changes to views and widgets go to the menu's rows,
 * views by way of their group. A drag on the touch pad reaches the browser as mouse down, motion
 * and up, with m_padDragging marking a drag in progress; the page buttons lie on the pad and feed
 * their motion and release into the same path. Searches meet in onSearch, which keeps the last
 * text in m_lastSearch.
 */
#include "manager/gallery/qzManagerWindow.h"
#include "manager/gallery/model/GalleryApp.h"
#include "manager/gallery/qzBrowserPageControl.h"
#include "manager/gallery/model/qzIBrowserControlBtOption.h"
#include "manager/gallery/model/qzINavMenuItem.h"
#include "manager/gallery/qzMWCategorySelectionList.h"
#include "manager/gallery/qzManagerBtOptionGrp.h"
#include "manager/gallery/qzManagerCaption.h"
#include "manager/gallery/qzManagerWidgetBrowser.h"
#include "manager/gallery/qzBrowserControlBtOption.h"
#include "share/qzIView.h"
#include "toolkit/qzBitmapButton.h"
#include "toolkit/qzBitmapLabelButton.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzSkinImage.h"
#include "toolkit/qzStaticBitmap.h"
#include "toolkit/qzStaticText.h"
#include "toolkit/qzTextCtrl.h"
#include "toolkit/qzTransPanel.h"
#include <wx/log.h>
#include <wx/msw/wrapwin.h>
#include <cstdio>

namespace {

const int CloseButtonId = 8;
const int TouchPadId = 14;
const wxSize WindowSize(811, 620);
// The browser covers x 174 to 794. The touch pad repeats this left edge and width, so a change
// here has to be made in createTouchPad too.
const wxPoint BrowserPosition(174, 84);
const wxSize BrowserSize(620, 420);
// Sized to the pad, which is 59 high: a button placed at y 5 ends at 54 and leaves 5 free below as
// well.
const wxSize PageButtonSize(80, 49);

// Pictures, font and cursors shared by the window's methods. The members stay empty until
// loadSkins fills them.
struct WindowSkins
{
    wxBitmap background;
    wxBitmap closeNormal, closeOver, closeDown;
    wxBitmap minimiseNormal, minimiseOver, minimiseDown;
    wxBitmap topBar, title;
    wxBitmap leftNormal, leftHover, leftDown, leftDisabled;
    wxBitmap rightNormal, rightHover, rightDown, rightDisabled;
    wxBitmap touchPad, search, clearSearch, clearSearchHover;
    wxFont captionFont;
    wxCursor handUp, handDown, pointLeft, pointRight;
};

WindowSkins& skins()
{
    // Never destroyed: static destructors run after wx has shut down its GDI objects.
    static WindowSkins* loaded = new WindowSkins;
    return *loaded;
}

// With wxBITMAP_TYPE_CUR the name is a file looked up through getImagePath; with another type it
// goes to wxCursor unchanged, as the name of a resource.
wxCursor loadCursor(const wxString& name, wxBitmapType type)
{
    // Keeps wx from logging a cursor that fails to load, since the hand stands in for it. Logging
    // resumes when this object leaves scope.
    wxLogNull quiet;
    wxCursor cursor(type == wxBITMAP_TYPE_CUR ? getImagePath(false, name) : name, type, 0, 0);
    // A program built without the resource points with the hand.
    return cursor.IsOk() ? cursor : wxCursor(wxCURSOR_HAND);
}

// Leaves the click unbound; the caller binds its own handler. The fixed width of 20 fits the
// callers' positions: minimise at x 757 ends at 777, one pixel before close at 778.
qzBitmapButton* newTitleButton(qzManagerWindow* window, wxWindowID id, const wxPoint& position, const wxBitmap& normal,
                               const wxBitmap& over, const wxBitmap& down, const wxString& tip)
{
    qzBitmapButton* button = new qzBitmapButton(window, true, window, id, normal, position, wxSize(20, 17), 0,
                                                wxDefaultValidator, wxT("qzBitmapButton"));
    button->SetBitmapCurrent(over);
    button->SetBitmapPressed(down);
    button->SetToolTip(tip);
    return button;
}

// A page button's mouse event as the touch pad beneath the button would have had it.
wxMouseEvent onThePad(const wxMouseEvent& event)
{
    // Works on a copy, so the button's own event keeps its position for the handlers that come
    // after. The button is a child of the pad, so adding its position gives pad coordinates: (10,
    // 20) on the button at (525, 5) becomes (535, 25).
    wxMouseEvent onPad(event);
    if (wxWindow* button = dynamic_cast<wxWindow*>(event.GetEventObject()))
        onPad.SetPosition(event.GetPosition() + button->GetPosition());
    return onPad;
}

}  // namespace

void qzManagerWindow::loadSkins()
{
    // The pictures are loaded once per process, and later windows reuse them. The flag is set
    // before loading, so a picture that fails is not tried again.
    static bool done = false;
    if (done)
        return;
    done = true;
    WindowSkins& s = skins();
    s.background = loadSkinImage(wxT("bgManager.png"));
    s.closeNormal = loadSkinImage(wxT("btnCloseManager_normal.png"));
    s.closeOver = loadSkinImage(wxT("btnCloseManager_over.png"));
    s.closeDown = loadSkinImage(wxT("btnCloseManager_down.png"));
    s.minimiseNormal = loadSkinImage(wxT("btnMinManager_normal.png"));
    s.minimiseOver = loadSkinImage(wxT("btnMinManager_over.png"));
    s.minimiseDown = loadSkinImage(wxT("btnMinManager_down.png"));
    // Must match the size createTopBar gives the control that shows it.
    s.topBar = loadSkinImageSized(wxT("addWidgetWindowTopBar.png"), wxSize(798, 29));
    s.title = loadSkinImage(wxT("titleManager.png"));
    s.leftNormal = loadSkinImage(wxT("btnTouchLeft_Normal.png"));
    s.leftHover = loadSkinImage(wxT("btnTouchLeft_hover.png"));
    s.leftDown = loadSkinImage(wxT("btnTouchLeft_Down.png"));
    s.leftDisabled = loadSkinImage(wxT("btnTouchLeft_Disable.png"));
    s.rightNormal = loadSkinImage(wxT("btnTouchRight_Normal.png"));
    s.rightHover = loadSkinImage(wxT("btnTouchRight_hover.png"));
    s.rightDown = loadSkinImage(wxT("btnTouchRight_Down.png"));
    s.rightDisabled = loadSkinImage(wxT("btnTouchRight_Disable.png"));
    s.touchPad = loadSkinImage(wxT("touchpad.png"));
    s.search = loadSkinImage(wxT("SearchNormal.png"));
    s.clearSearch = loadSkinImage(wxT("wgtBar-close.png"));
    s.clearSearchHover = loadSkinImage(wxT("wgtBar-close-hover.png"));
    // wxFont copies on write, so setting the size below leaves the default font itself alone.
    s.captionFont = getDefaultFont();
    s.captionFont.SetPointSize(10);
    s.handUp = loadCursor(wxT("HANDUP.cur"), wxBITMAP_TYPE_CUR);
    s.handDown = loadCursor(wxT("HANDDOWN.cur"), wxBITMAP_TYPE_CUR);
    s.pointLeft = loadCursor(wxT("WXCURSOR_PLEFT"), wxBITMAP_TYPE_CUR_RESOURCE);
    s.pointRight = loadCursor(wxT("WXCURSOR_PRIGHT"), wxBITMAP_TYPE_CUR_RESOURCE);
}

qzManagerWindow::qzManagerWindow()
    : qzBmpBlendWindow(nullptr, wxID_ANY, wxString::FromUTF8("桌面管理器"), wxPoint(0, 0), WindowSize, wxMINIMIZE_BOX),
      m_repeatTimer(this),
      m_hideTimer(this)
{
    // Has to come before createChildren, which hands these bitmaps, the font and the cursors to
    // the controls as it makes them.
    loadSkins();
    {
        // A missing icon resource is tolerated: nothing is logged and the window keeps the icon it
        // has.
        wxLogNull quiet;
        wxIcon icon(wxT("AMAIN"), wxBITMAP_TYPE_ICO_RESOURCE);
        if (icon.IsOk())
            SetIcon(icon);
    }
    Bind(qzEVT_PAINT_ACTION, &qzManagerWindow::onPaintAction, this);
    createChildren();
    // Both timers send their events to this window, so each handler is bound to its timer's id.
    // Without the ids a repeat tick could hide the page buttons.
    Bind(wxEVT_TIMER, &qzManagerWindow::onHideTimer, this, m_hideTimer.GetId());
    Bind(wxEVT_TIMER, &qzManagerWindow::onRepeatTimer, this, m_repeatTimer.GetId());
    // createTopBar makes the option group before the menu exists, so the group gets its menu here,
    // once createChildren has returned.
    m_optionGroup->setNavMenu(getNavMenu());
    m_menu->setBrowser(getBrowser());
    Centre(wxBOTH);
    SetForegroundWindow(static_cast<HWND>(GetHWND()));
}

qzManagerWindow::~qzManagerWindow()
{
    // The application is told first, while the caption, action bar and option group still exist
    // and the getters can still return them.
    if (GalleryApp* app = galleryApp())
        app->onManagerWindowDestroyed();
    m_actionBar.reset();
    m_caption.reset();
    m_optionGroup.reset();
}

void qzManagerWindow::createChildren()
{
    const WindowSkins& s = skins();
    m_closeButton = newTitleButton(this, CloseButtonId, wxPoint(778, 8), s.closeNormal, s.closeOver, s.closeDown,
                                   wxT("Close Application"));
    m_closeButton->Bind(wxEVT_BUTTON, &qzManagerWindow::onCloseClicked, this, CloseButtonId);
    m_minimiseButton = newTitleButton(this, wxID_ANY, wxPoint(757, 8), s.minimiseNormal, s.minimiseOver,
                                      s.minimiseDown, wxT("Minimize the window"));
    m_minimiseButton->Bind(wxEVT_BUTTON, &qzManagerWindow::onMinimiseClicked, this);
    createTopBar();
    m_browser = new qzManagerWidgetBrowser(this, true, this, wxID_ANY, BrowserPosition, BrowserSize, 0,
                                           wxT("qzTransPanel"), ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
    enableDragBy(m_browser.get());
    createTouchPad();
    m_menu = new qzMWCategorySelectionList(this, true, this, wxID_ANY, wxPoint(15, 63), wxSize(149, 540), 0,
                                           wxT("qzTransPanel"), ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
    qzStaticText* captionLabel = new qzStaticText(this, true, this, wxID_ANY, wxEmptyString, wxPoint(179, 59),
                                                  wxSize(457, 21), 0, wxT("staticText"));
    captionLabel->setAlignment(QZ_ALIGN_LEFT | QZ_ALIGN_VCENTRE);
    captionLabel->SetFont(s.captionFont);
    captionLabel->SetForegroundColour(wxColour(255, 255, 255, 255));
    enableDragBy(captionLabel);
    m_caption.reset(new qzManagerCaption(captionLabel));
    createSearchControls();
    m_pager = new qzBrowserPageControl(this, true, this, wxID_ANY, wxPoint(181, 514), wxSize(232, 14), 0,
                                       wxT("qzBrowserPageControl"), ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
    // Pager and browser know each other: the pager gets the browser here, and the browser gets the
    // pager to report its page count and current page to.
    m_pager->setBrowser(getBrowser());
    m_browser->setPageControl(getPageControl());
    enableDragBy(m_pager.get());
    m_actionBar.reset(new qzBrowserControlBtOption(this, this, wxPoint(BrowserSize.x + 164, 512), wxSize(200, 20)));
}

void qzManagerWindow::createTopBar()
{
    const WindowSkins& s = skins();
    m_topBar = new qzStaticBitmap(this, true, this, wxID_ANY, s.topBar, wxPoint(6, 27), wxSize(798, 29), 0,
                                  wxT("qzStaticBitmap"));
    m_topBar->setBorderColour(wxColour(255, 255, 255, 0));
    m_topBar->setBackgroundBrush(*wxTRANSPARENT_BRUSH);
    m_topBar->setBorderSize(wxSize(0, 0));
    enableDragBy(m_topBar.get());
    // A child of the top bar, so its position counts from the bar's corner: (9, 0) here is (15,
    // 27) in the window.
    m_title = new qzStaticBitmap(m_topBar.get(), true, m_topBar.get(), wxID_ANY, s.title, wxPoint(9, 0),
                                 wxSize(100, 29), 0, wxT("qzStaticBitmap"));
    m_title->setBitmapAlignment(QZ_ALIGN_LEFT | QZ_ALIGN_VCENTRE);
    m_title->setScaleBitmap(true);
    m_title->setBackgroundBrush(*wxTRANSPARENT_BRUSH);
    m_title->setBorderSize(wxSize(0, 0));
    enableDragBy(m_title.get());
    m_optionGroup.reset(new qzManagerBtOptionGrp(m_topBar.get(), m_topBar.get(), nullptr));
}

void qzManagerWindow::createTouchPad()
{
    // The browser receives the pad's mouse positions unconverted. Since both start at x 174 and
    // are 620 wide, an x on the pad is the same x on the browser; the y values differ.
    m_touchPad = new qzTransPanel(this, true, this, TouchPadId, wxPoint(174, 543), wxSize(620, 59), 0,
                                  wxT("qzTransPanel"), ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
    m_touchPad->setBackgroundBitmap(skins().touchPad);
    m_touchPad->SetCursor(skins().handUp);
    m_touchPad->Bind(wxEVT_LEFT_DOWN, &qzManagerWindow::onPadLeftDown, this);
    m_touchPad->Bind(wxEVT_LEFT_UP, &qzManagerWindow::onPadLeftUp, this);
    m_touchPad->Bind(wxEVT_MOTION, &qzManagerWindow::onPadMotion, this);
    m_touchPad->Bind(wxEVT_ENTER_WINDOW, &qzManagerWindow::onPadEnterLeave, this);
    m_touchPad->Bind(wxEVT_LEAVE_WINDOW, &qzManagerWindow::onPadEnterLeave, this);
    // onPadEnterLeave may capture the mouse for the pad, and wx expects a window that captures to
    // handle losing the capture.
    m_touchPad->Bind(wxEVT_MOUSE_CAPTURE_LOST, &qzManagerWindow::onPadCaptureLost, this);
}

void qzManagerWindow::createSearchControls()
{
    // wxTE_PROCESS_ENTER is what makes the control send the wxEVT_TEXT_ENTER bound below.
    m_searchBox = new qzTextCtrl(this, this, wxID_ANY, wxPoint(639, 61), wxSize(150, 20), 0, wxEmptyString,
                                 wxTE_PROCESS_ENTER);
    m_searchBox->Raise();
    if (wxTextCtrl* text = m_searchBox->getTextCtrl()) {
        text->Bind(wxEVT_TEXT_ENTER, &qzManagerWindow::onSearchEnter, this);
        text->Bind(wxEVT_KILL_FOCUS, &qzManagerWindow::onSearchKillFocus, this);
    }
    m_searchButton = new qzBitmapLabelButton(this, true, this, wxID_ANY, skins().search, wxPoint(619, 61),
                                             wxSize(15, 20), 0, wxDefaultValidator, wxT("qzBitmapButton"));
    m_searchButton->setBitmapAlignment(QZ_ALIGN_CENTRE);
    m_searchButton->Bind(wxEVT_BUTTON, &qzManagerWindow::onSearchClicked, this);
}

qzINavMenu* qzManagerWindow::getNavMenu()
{
    return m_menu.get();
}

qzIManagerBrowser* qzManagerWindow::getBrowser()
{
    return m_browser.get();
}

qzManagerCaption* qzManagerWindow::getCaption()
{
    return m_caption.get();
}

qzIBrowserPageControl* qzManagerWindow::getPageControl()
{
    return m_pager.get();
}

qzIBrowserControlBtOption* qzManagerWindow::getActionBar()
{
    return m_actionBar.get();
}

// Rows without an item are skipped. The visitor must not add or remove rows: the index moves on by
// one regardless, so a row sliding into a removed row's place would be passed over.
template <class Visit> void qzManagerWindow::forEachMenuItem(Visit visit)
{
    qzINavMenu* menu = getNavMenu();
    if (!menu)
        return;
    for (int row = 0; row < menu->count(); ++row)
        if (qzINavMenuItem* item = menu->itemAt(row))
            visit(item);
}

// Takes over the one reference the caller hands in; handedOver releases it on each way out, also
// when the view has no group or no row matches. Two rows of the same group therefore cost two
// AddRef calls and one release.
template <class Hand> void qzManagerWindow::handToRowsOfItsGroup(qzIView* view, Hand hand)
{
    AutoCleanComInterface<qzIView> handedOver(view);
    qzIGroup* group = view ? view->getGroup() : nullptr;
    if (!group)
        return;
    forEachMenuItem([&](qzINavMenuItem* item) {
        if (item->getGroup() != group)
            return;
        // Each row keeps a reference of its own.
        view->AddRef();
        hand(item);
    });
}

void qzManagerWindow::onViewAdded(qzIView* view)
{
    handToRowsOfItsGroup(view, [view](qzINavMenuItem* item) { item->addView(view); });
}

void qzManagerWindow::onViewInserted(qzIView* view, int position)
{
    handToRowsOfItsGroup(view, [view, position](qzINavMenuItem* item) { item->insertView(view, position); });
}

// Takes no reference from the caller, unlike the two methods above, and so adds none for the rows.
void qzManagerWindow::onViewRemoved(RawPtr<qzIView> view)
{
    if (!view.get())
        return;
    // A view without a group is offered to each row, because nothing tells which of them holds it.
    // With a group, only that group's rows are asked.
    qzIGroup* group = view->getGroup();
    forEachMenuItem([&](qzINavMenuItem* item) {
        if (!group || item->getGroup() == group)
            item->removeView(view.get());
    });
}

void qzManagerWindow::onWidgetChanged(RawPtr<qzIWidget> widget, RawPtr<qzIWidget> other)
{
    // Not narrowed by group: each row gets both pointers as they came and decides for itself
    // whether they concern it.
    forEachMenuItem([&](qzINavMenuItem* item) { item->onWidgetChanged(widget.get(), other.get()); });
}

// The picture is translucent: drawn over what the buffer held, every repaint would keep a trace of the
// pictures before it (a page's passing text) and make the window more opaque.
void qzManagerWindow::onPaintAction(qzPaintActionEvent&)
{
    paintWindowBackground(this, this, skins().background, *wxTRANSPARENT_BRUSH, &m_background);
}

bool qzManagerWindow::Destroy()
{
    // wx deletes a top-level window later, from the event loop, so a timer left running could
    // still fire into a window that is on its way out.
    m_repeatTimer.Stop();
    m_hideTimer.Stop();
    enableScreenPaintTimer(false);
    return qzBmpBlendWindow::Destroy();
}

void qzManagerWindow::onRestore(bool)
{
    if (m_minimiseButton) {
        m_minimiseButton->Refresh();
        // Paints the button at once instead of waiting for the next paint event.
        m_minimiseButton->Update();
    }
}

void qzManagerWindow::OnActivate(wxActivateEvent& event)
{
    qzBmpBlendWindow::OnActivate(event);
    // Leaving the window mid-drag (Alt-Tab) gives the pad no release of its own.
    if (!event.GetActive() && m_padDragging) {
        wxMouseEvent release(wxEVT_LEFT_UP);
        endPadDrag(release);
    }
}

void qzManagerWindow::onCloseClicked(wxCommandEvent&)
{
    // Calls Destroy directly, so no close event is sent that a handler could veto.
    Destroy();
}

void qzManagerWindow::onMinimiseClicked(wxCommandEvent&)
{
    minimize();
}

// Search.

void qzManagerWindow::onSearch()
{
    qzIManagerBrowser* browser = getBrowser();
    if (!browser || !m_searchBox || !m_searchBox->getTextCtrl())
        return;
    const wxString text = m_searchBox->getTextCtrl()->GetValue();
    // Enter, the search button and loss of focus all lead here, often for the same text. After
    // Enter has searched for "clock", leaving the box finds "clock" in m_lastSearch and stops.
    if (text == m_lastSearch)
        return;
    if (text.empty()) {
        // Emptying the box by hand ends the search just as the clear button does, provided a match
        // is in force.
        if (browser->hasMatch() && !m_lastSearch.empty())
            clearSearch();
        return;
    }
    browser->searchAnyString(text);
    m_lastSearch = text;
    showClearSearchButton(true);
}

void qzManagerWindow::onSearchEnter(wxCommandEvent&)
{
    onSearch();
}

void qzManagerWindow::onSearchClicked(wxCommandEvent&)
{
    onSearch();
}

void qzManagerWindow::onSearchKillFocus(wxFocusEvent& event)
{
    // The text control ends its own editing on this event too.
    event.Skip();
    onSearch();
}

void qzManagerWindow::onClearSearchClicked(wxCommandEvent&)
{
    clearSearch();
}

void qzManagerWindow::clearSearch()
{
    if (qzIManagerBrowser* browser = getBrowser())
        browser->clearMatch();
    if (m_searchBox && m_searchBox->getTextCtrl()) {
        // ChangeValue, unlike SetValue, sends no text event.
        m_searchBox->getTextCtrl()->ChangeValue(wxEmptyString);
        m_searchBox->updateSnapshot();
    }
    // Must be emptied before the focus moves below. Taking the focus from the text control runs
    // onSearch through onSearchKillFocus, which then compares empty with empty and returns at
    // once.
    m_lastSearch.clear();
    if (m_searchBox)
        m_searchBox->SetFocus();
    SetFocus();
    showClearSearchButton(false);
}

void qzManagerWindow::showClearSearchButton(bool show)
{
    // Made at the first call, whether to show or to hide, and kept from then on.
    if (!m_clearSearchButton) {
        // Lies over the right end of the search box: 776 plus 13 is 789, where the box, at 639 and
        // 150 wide, ends too. This is why the button is raised at each call.
        m_clearSearchButton = new qzBitmapLabelButton(this, true, this, wxID_ANY, skins().clearSearch, wxPoint(776, 61),
                                                      wxSize(13, 20), 0, wxDefaultValidator, wxT("qzBitmapButton"));
        m_clearSearchButton->SetBitmapCurrent(skins().clearSearchHover);
        m_clearSearchButton->setBitmapAlignment(QZ_ALIGN_CENTRE);
        m_clearSearchButton->Bind(wxEVT_BUTTON, &qzManagerWindow::onClearSearchClicked, this);
    }
    m_clearSearchButton->Raise();
    m_clearSearchButton->Show(show);
}

void qzManagerWindow::showSearchControls(bool show)
{
    if (!show) {
        // A match is cleared before the controls go; otherwise the pages would stay filtered with
        // no search box or clear button left to undo it.
        qzIManagerBrowser* browser = getBrowser();
        if (browser && browser->hasMatch())
            clearSearch();
    }
    if (m_searchBox)
        m_searchBox->Show(show);
    if (m_searchButton)
        m_searchButton->Show(show);
}

// Touch pad and page buttons.

void qzManagerWindow::onPadLeftDown(wxMouseEvent& event)
{
    event.Skip();
    m_touchPad->SetCursor(skins().handDown);
    // The mouse is not captured yet. Capture would keep mouse events from the page buttons lying
    // on the pad, so onPadEnterLeave takes it only when the drag leaves the pad.
    m_padDragging = true;
    if (qzIManagerBrowser* browser = getBrowser())
        browser->onMouseDown(event);
}

void qzManagerWindow::onPadMotion(wxMouseEvent& event)
{
    event.Skip();
    qzIManagerBrowser* browser = getBrowser();
    // Motion without a drag is dropped. The page buttons call this too, with positions already
    // turned into pad coordinates.
    if (m_padDragging && browser)
        browser->onMouseMotion(event);
}

void qzManagerWindow::onPadLeftUp(wxMouseEvent& event)
{
    event.Skip();
    m_touchPad->SetCursor(skins().handUp);
    // A release can come without a drag, for example after a plain click on a page button; then
    // only the cursor is reset.
    if (m_padDragging)
        endPadDrag(event);
}

// The common end of a drag, whether by a real release, by lost capture or by the window losing
// activation. The callers check m_padDragging first, so the browser hears one mouse up for each
// mouse down.
void qzManagerWindow::endPadDrag(wxMouseEvent& release)
{
    std::printf("come to touch pad mouse up\n");
    // ReleaseMouse may be called only by the window holding the capture, and a drag that never
    // left the pad has none.
    if (m_touchPad->HasCapture())
        m_touchPad->ReleaseMouse();
    m_padDragging = false;
    if (qzIManagerBrowser* browser = getBrowser())
        browser->onMouseUp(release);
}

void qzManagerWindow::onPadCaptureLost(wxMouseCaptureLostEvent&)
{
    // Capture taken by another window: the release will never come, so the drag ends here.
    if (!m_padDragging)
        return;
    m_touchPad->SetCursor(skins().handUp);
    wxMouseEvent release(wxEVT_LEFT_UP);
    // A newly built event has position (0, 0), so the pointer's real place is put in, in pad
    // coordinates like those of the drag's other events.
    release.SetPosition(m_touchPad->ScreenToClient(wxGetMousePosition()));
    endPadDrag(release);
}

// Serves the pad's enter and leave events and the leave events of the page buttons, which report
// positions relative to themselves.
void qzManagerWindow::onPadEnterLeave(wxMouseEvent& event)
{
    event.Skip();
    wxWindow* source = dynamic_cast<wxWindow*>(event.GetEventObject());
    const bool fromPad = source == m_touchPad.get();
    if (event.Leaving()) {
        // Brought into pad coordinates before the test. Leaving the right button, at (525, 5),
        // with position (85, 20) gives (610, 25), still within the pad's 620 by 59, so the buttons
        // stay.
        wxPoint point = event.GetPosition();
        if (!fromPad && source)
            point += source->GetPosition();
        // From the pad onto a page button is no leave.
        if (m_touchPad->GetClientRect().Contains(point))
            return;
        showPageButtons(false);
        // A drag that runs over the pad's edge goes on: with the capture, the pad still gets the
        // motion and the release from outside.
        if (wxGetMouseState().LeftIsDown() && m_padDragging && !m_touchPad->HasCapture())
            m_touchPad->CaptureMouse();
        return;
    }
    if (fromPad) {
        m_touchPad->SetCursor(wxGetMouseState().LeftIsDown() ? skins().handDown : skins().handUp);
        // The pointer is back, so the pad gets its events without capture and the page buttons can
        // have theirs again.
        if (m_touchPad->HasCapture())
            m_touchPad->ReleaseMouse();
    }
    // A running timer means the buttons are still visible from the last leave, so cancelling the
    // hiding is enough. Otherwise they have to be shown.
    if (m_hideTimer.IsRunning())
        m_hideTimer.Stop();
    else
        showPageButtons(true);
}

qzBitmapLabelButton* qzManagerWindow::newPageButton(const wxPoint& position, bool next)
{
    const WindowSkins& s = skins();
    qzBitmapLabelButton* button =
        new qzBitmapLabelButton(m_touchPad.get(), true, m_touchPad.get(), wxID_ANY, next ? s.rightNormal : s.leftNormal,
                                position, PageButtonSize, 0, wxDefaultValidator, wxT("qzBitmapButton"));
    button->SetBitmapDisabled(next ? s.rightDisabled : s.leftDisabled);
    button->SetBitmapCurrent(next ? s.rightHover : s.leftHover);
    button->SetBitmapPressed(next ? s.rightDown : s.leftDown);
    button->setBitmapAlignment(QZ_ALIGN_CENTRE);
    button->SetCursor(next ? skins().pointRight : skins().pointLeft);
    // Only leaving is bound here. Coming onto a button from the pad needs no handling, since the
    // pad's leave event is then ignored.
    button->Bind(wxEVT_LEAVE_WINDOW, &qzManagerWindow::onPadEnterLeave, this);
    button->Bind(wxEVT_BUTTON, next ? &qzManagerWindow::onNextPageClicked : &qzManagerWindow::onPreviousPageClicked,
                 this);
    button->Bind(wxEVT_MOTION, &qzManagerWindow::onPageButtonMotion, this);
    button->Bind(wxEVT_LEFT_DOWN, &qzManagerWindow::onPageButtonLeftDown, this);
    button->Bind(wxEVT_LEFT_UP, &qzManagerWindow::onPageButtonLeftUp, this);
    return button;
}

void qzManagerWindow::createPageButtons()
{
    // The two buttons are made together, so testing one answers for both.
    if (m_previousButton)
        return;
    m_previousButton = newPageButton(wxPoint(7, 5), false);
    m_nextButton = newPageButton(wxPoint(525, 5), true);
}

void qzManagerWindow::showPageButtons(bool show)
{
    createPageButtons();
    if (show) {
        m_previousButton->Show();
        m_nextButton->Show();
        return;
    }
    // Hiding is put off: onHideTimer does it unless the pointer returns to the pad first. A
    // further call while the timer runs starts the delay afresh.
    m_hideTimer.Start(HideButtonsDelayMs, wxTIMER_ONE_SHOT);
}

void qzManagerWindow::onHideTimer(wxTimerEvent&)
{
    if (m_previousButton)
        m_previousButton->Hide();
    if (m_nextButton)
        m_nextButton->Hide();
    // onPadEnterLeave takes a stopped timer to mean that the buttons need showing.
    m_hideTimer.Stop();
}

void qzManagerWindow::onPreviousPageClicked(wxCommandEvent&)
{
    qzIManagerBrowser* browser = getBrowser();
    // The click comes at the end of a long press as well. If the repeat timer has already turned
    // pages, m_repeated makes this one count for nothing, or the release would turn one page too
    // many.
    if (!m_repeated && browser && !browser->isBusy(false))
        browser->pagePrevious();
}

void qzManagerWindow::onNextPageClicked(wxCommandEvent&)
{
    qzIManagerBrowser* browser = getBrowser();
    if (!m_repeated && browser && !browser->isBusy(false))
        browser->pageNext();
}

void qzManagerWindow::onPageButtonMotion(wxMouseEvent& event)
{
    event.Skip();
    wxMouseEvent onPad = onThePad(event);
    onPadMotion(onPad);
}

void qzManagerWindow::onPageButtonLeftDown(wxMouseEvent& event)
{
    event.Skip();
    // The first tick comes a full period after the press, so a shorter press turns its page
    // through the click alone.
    m_repeatTimer.Start(RepeatPeriodMs, wxTIMER_CONTINUOUS);
    m_repeated = false;
}

void qzManagerWindow::onRepeatTimer(wxTimerEvent&)
{
    qzIManagerBrowser* browser = getBrowser();
    // A tick during a scroll is lost, not saved up, so a held button turns pages no faster than
    // the browser finishes them. It also leaves m_repeated unset, so if no tick got through, the
    // click still turns a page.
    if (!browser || browser->isBusy(false))
        return;
    m_repeated = true;
    // Only the previous button is asked; whenever it is not pressed the tick pages forward.
    if (m_previousButton && m_previousButton->isPressed())
        browser->pagePrevious();
    else
        browser->pageNext();
}

void qzManagerWindow::onPageButtonLeftUp(wxMouseEvent& event)
{
    event.Skip();
    m_repeatTimer.Stop();
    wxMouseEvent onPad = onThePad(event);
    // A drag begun on the pad may end over a page button, which then receives the release. Passing
    // it on is what ends that drag.
    onPadLeftUp(onPad);
}
