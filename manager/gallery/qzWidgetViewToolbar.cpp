/*
 * Runs a tile's hover bar as a small state machine on two timers. Show picks a state and starts
 * the animation timer; the ticks then clip, move and show or hide the window, with a half-height
 * step first where the state calls for it. The leave timer polls the cursor and asks for a hide
 * through the same Show. Clicks act on the widget or instance of the item last given to
 * setItemView, which has to stay alive while it is set.
 */
#include "manager/gallery/qzWidgetViewToolbar.h"
#include "manager/data/DesktopProgramLauncher.h"
#include "manager/gallery/model/GalleryApp.h"
#include "manager/gallery/model/WidgetInstanceClosing.h"
#include "manager/gallery/model/qzIPageItemView.h"
#include "manager/gallery/qzManagerWindow.h"
#include "toolkit/qzCursorOver.h"
#include "share/ShareUiHelpers.h"
#include "share/qzIGroup.h"
#include "share/qzIView.h"
#include "share/qzLibrary.h"
#include "share/qzObjectIns.h"
#include "share/qzWebWidget.h"
#include "share/qzWidget.h"
#include "toolkit/qzBitmapButton.h"
#include "toolkit/qzIEnlargeControl.h"
#include "toolkit/qzPaintDC.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzStaticBitmap.h"

namespace {

const int kFirstStepMs = 10;
const int kSecondStepMs = 20;
const int kLeaveWatchMs = 50;
const wxSize kButtonSize(20, 20);

struct ButtonSkin
{
    int bit;
    const wchar_t* normal;
    const wchar_t* hover;
    const wchar_t* down;
    wxPoint position;
};

// Show and hide share one place.
const ButtonSkin kSkins[] = {
    {qzWidgetViewToolbar::BUTTON_SHOW, L"btnThumb_show_normal.png", L"btnThumb_show_hover.png",
     L"btnThumb_show_down.png", wxPoint(15, 7)},
    {qzWidgetViewToolbar::BUTTON_HIDE, L"btnThumb_hide_normal.png", L"btnThumb_hide_hover.png",
     L"btnThumb_hide_down.png", wxPoint(15, 7)},
    {qzWidgetViewToolbar::BUTTON_CODE, L"btnThumb_code_normal.png", L"btnThumb_code_hover.png",
     L"btnThumb_code_down.png", wxPoint(47, 7)},
};

struct ButtonBitmaps
{
    wxBitmap normal, hover, down;
};
// Indexed like kSkins. Never destroyed: static destructors run after wx has shut down its GDI objects.
ButtonBitmaps* const g_bitmaps = new ButtonBitmaps[3];

// Turns a mask bit into a row of kSkins: 1, 2 and 4 give 0, 1 and 2. Anything else, a combined
// mask included, gives -1.
int skinIndex(int bit)
{
    for (int i = 0; i < 3; ++i)
        if (kSkins[i].bit == bit)
            return i;
    return -1;
}

qzWidget* widgetOf(qzIPageItemView* item)
{
    qzIView* view = item ? item->getView() : nullptr;
    return view ? view->getWidget() : nullptr;
}

HWND mainWindowHandle()
{
    qzManagerWindow* main = galleryMainWindow();
    return main ? static_cast<HWND>(main->GetHWND()) : nullptr;
}

}  // namespace

// Called by each constructor, but only the first call fills the bitmaps that the bars share. The
// flag is set even if an image did not load, so a failed one is not tried again.
void qzWidgetViewToolbar::loadBitmaps()
{
    static bool loaded = false;
    if (loaded)
        return;
    for (int i = 0; i < 3; ++i) {
        g_bitmaps[i].normal = wxBitmap(getImagePath(false, kSkins[i].normal), wxBITMAP_TYPE_ANY);
        g_bitmaps[i].hover = wxBitmap(getImagePath(false, kSkins[i].hover), wxBITMAP_TYPE_ANY);
        g_bitmaps[i].down = wxBitmap(getImagePath(false, kSkins[i].down), wxBITMAP_TYPE_ANY);
    }
    loaded = true;
}

qzWidgetViewToolbar::qzWidgetViewToolbar(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                         const wxSize& size, long style)
    : qzBmpBlendWindow(parent, id, title, pos, size, style | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT),
      m_animationTimer(this), m_leaveTimer(this)
{
    loadBitmaps();
    setDragLocked(true);
    Bind(qzEVT_PAINT_ACTION, &qzWidgetViewToolbar::onPaintAction, this);
    Bind(wxEVT_TIMER, &qzWidgetViewToolbar::onTimer, this);
}

qzWidgetViewToolbar::~qzWidgetViewToolbar()
{
    m_animationTimer.Stop();
    m_leaveTimer.Stop();
}

wxWindow* qzWidgetViewToolbar::getButton(int bit) const
{
    switch (bit) {
    case BUTTON_SHOW: return m_showButton;
    case BUTTON_HIDE: return m_hideButton;
    case BUTTON_CODE: return m_codeButton;
    default: return nullptr;
    }
}

// An item without a view or group gives mask 0: the buttons are created, but none is shown. Null
// leaves the buttons alone and just drops the pointer, as is needed before the tile goes away.
void qzWidgetViewToolbar::setItemView(qzIPageItemView* item)
{
    if (item) {
        qzIView* view = item->getView();
        qzIGroup* group = view ? view->getGroup() : nullptr;
        showButtons(group ? group->getViewToolbarMask() : 0, true);
    }
    m_item = item;
}

// Needs one of the three single button bits, as skinIndex's -1 would point before the arrays. The
// button starts hidden, placed for a bar of kWidth.
qzBitmapButton* qzWidgetViewToolbar::makeButton(int bit)
{
    const int i = skinIndex(bit);
    auto* button = new qzBitmapButton(this, true, this, wxID_ANY, g_bitmaps[i].normal, kSkins[i].position,
                                      kButtonSize, 0, wxDefaultValidator, wxT("qzBitmapButton"));
    if (g_bitmaps[i].hover.IsOk())
        button->SetBitmapCurrent(g_bitmaps[i].hover);
    if (g_bitmaps[i].down.IsOk())
        button->SetBitmapPressed(g_bitmaps[i].down);
    button->Hide();
    return button;
}

void qzWidgetViewToolbar::showButtons(int mask, bool show)
{
    if (!m_codeButton) {
        m_codeButton = makeButton(BUTTON_CODE);
        m_codeButton->Bind(wxEVT_BUTTON, &qzWidgetViewToolbar::onCodeClicked, this);
    }
    if (!m_hideButton) {
        m_hideButton = makeButton(BUTTON_HIDE);
        m_hideButton->Bind(wxEVT_BUTTON, &qzWidgetViewToolbar::onHideClicked, this);
    }
    if (!m_showButton) {
        m_showButton = makeButton(BUTTON_SHOW);
        m_showButton->Bind(wxEVT_BUTTON, &qzWidgetViewToolbar::onShowClicked, this);
        arrangeButtons(GetSize().x);
    }
    for (int bit : {BUTTON_SHOW, BUTTON_HIDE, BUTTON_CODE})
        if (mask & bit)
            getButton(bit)->Show(show);
}

// Centres the buttons, whose places are laid out for a width of 83: at width 103 the shift is 10,
// so show and hide go to x 25 and code to 57. Buttons not created yet are passed over.
void qzWidgetViewToolbar::arrangeButtons(int width)
{
    const int shift = (width - kWidth) / 2;
    for (int i = 0; i < 3; ++i)
        if (wxWindow* button = getButton(kSkins[i].bit))
            button->Move(kSkins[i].position.x + shift, kSkins[i].position.y);
}

void qzWidgetViewToolbar::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    // A width of -1 means no change. The test comes before the base call, while GetSize still
    // gives the old width.
    if (width != -1 && width != GetSize().x)
        arrangeButtons(width);
    qzBmpBlendWindow::DoSetSize(x, y, width, height, sizeFlags);
}

void qzWidgetViewToolbar::setLeaveWatch(bool on)
{
    if (on && !m_leaveTimer.IsRunning())
        m_leaveTimer.Start(kLeaveWatchMs);
    else if (!on && m_leaveTimer.IsRunning())
        m_leaveTimer.Stop();
}

void qzWidgetViewToolbar::startAnimation(int state, int delayMs)
{
    m_state = state;
    m_animationTimer.Start(delayMs);
}

// The state bits choose the path. From hidden (10 & 9 is 8), or with a show under way, the
// full-height step comes after 20 ms; only from STATE_HIDE_FIRST (6 & 9 is 0) does a show begin
// with the half step. A hide starts from 5 or 9 and is ignored in 6 or 10. The result is true
// whatever is on screen, since the window itself changes in a later tick.
bool qzWidgetViewToolbar::Show(bool show)
{
    if (m_destroying)
        return qzBmpBlendWindow::Show(show);
    if (m_enlarge)
        m_enlarge->setEnlarged(show);
    if (show) {
        if (m_state & (1 | 8))
            startAnimation(STATE_SHOWN, kSecondStepMs);
        else
            startAnimation(STATE_SHOW_FIRST, kFirstStepMs);
    } else if (!(m_state & 2)) {
        startAnimation(STATE_HIDE_FIRST, kFirstStepMs);
    }
    return true;
}

bool qzWidgetViewToolbar::Destroy()
{
    m_animationTimer.Stop();
    m_leaveTimer.Stop();
    Unbind(qzEVT_PAINT_ACTION, &qzWidgetViewToolbar::onPaintAction, this);
    Unbind(wxEVT_TIMER, &qzWidgetViewToolbar::onTimer, this);
    // Set before the base call, so that a Show made during destruction goes straight to the base
    // and starts no timer.
    m_destroying = true;
    return qzBmpBlendWindow::Destroy();
}

void qzWidgetViewToolbar::onRestore(bool)
{
}

void qzWidgetViewToolbar::onPaintAction(qzPaintActionEvent&)
{
    qzPaintDC dc(this, this, qzPaintDC::clippedToPaintRegion);
    dc.clearToTransparent();
    std::unique_ptr<wxGraphicsContext> gc = dc.createGraphicsContext();
    if (!gc)
        return;
    const wxRect area = GetClientRect();
    gc->SetBrush(wxBrush(wxColour(102, 102, 102, 204)));
    gc->SetPen(wxPen(wxColour(0, 0, 0, 255), 1, wxPENSTYLE_SOLID));
    // One pixel less each way keeps the outline inside the client area at the right and bottom
    // edges.
    gc->DrawRectangle(area.x, area.y, area.width - 1, area.height - 1);
}

void qzWidgetViewToolbar::onTimer(wxTimerEvent& event)
{
    if (&event.GetTimer() == &m_leaveTimer)
        onLeaveWatchTick();
    else
        onAnimationTick();
}

// Without an item or its thumbnail the bar stays up. Once a hide is under way Show(false) starts
// nothing, so further ticks do not restart the slide.
void qzWidgetViewToolbar::onLeaveWatchTick()
{
    if (qzIsCursorOver(this))
        return;
    qzStaticBitmap* thumbnail = m_item ? m_item->getThumbnailControl() : nullptr;
    if (!thumbnail)
        return;
    if (!qzIsCursorOver(thumbnail))
        Show(false);
}

wxRect qzWidgetViewToolbar::targetRect()
{
    return m_item ? m_item->getThumbnailRect() : GetScreenRect();
}

// Shows the lower half of the bar at the top of its target place. With r.y = 100 and height 33,
// half is 16: the window goes to y 84 and its rows 16 to 31 appear at 100 to 115. Clipping comes
// before the move, or the upper half would cover what lies above the target. The restarted timer
// leads to secondStep.
void qzWidgetViewToolbar::halfStep()
{
    const wxRect r = targetRect();
    const int half = r.height / 2;
    setShapeRegion(true, wxRegion(0, half, r.width, half));
    SetSize(r.x, r.y - half, r.width, r.height);
    m_animationTimer.Start(kSecondStepMs);
}

// Ends the slide in either direction. The timer repeats, so without the stop this step would run
// again every 20 ms. Hiding also ends the leave watch, which has to be turned on again for a later
// show. Dropping the region and moving to the full target undo halfStep's clipping and shift.
void qzWidgetViewToolbar::secondStep()
{
    m_animationTimer.Stop();
    if (m_state == STATE_SHOWN) {
        qzBmpBlendWindow::Show(true);
    } else {
        qzBmpBlendWindow::Show(false);
        setLeaveWatch(false);
    }
    setShapeRegion(false, wxRegion());
    const wxRect r = targetRect();
    SetSize(r.x, r.y, r.width, r.height);
}

void qzWidgetViewToolbar::onAnimationTick()
{
    switch (m_state) {
    case STATE_HIDE_FIRST:
        // The cursor is back on the bar, so the window stays up. The state remains
        // STATE_HIDE_FIRST, which makes the next Show(true) begin with the half step.
        if (qzIsCursorOver(this)) {
            m_animationTimer.Stop();
            return;
        }
        // Changed before the half step, so that the next tick falls into the default branch and
        // hides the window.
        m_state = STATE_HIDDEN;
        qzBmpBlendWindow::Show(true);
        halfStep();
        return;
    case STATE_SHOW_FIRST:
        // The cursor left the tile during the 10 ms wait, so the slide is dropped and the bar
        // counts as hidden.
        if (m_item && !qzIsCursorOver(m_item->getWindow())) {
            qzBmpBlendWindow::Show(false);
            m_state = STATE_HIDDEN;
            m_animationTimer.Stop();
            return;
        }
        qzBmpBlendWindow::Show(true);
        m_state = STATE_SHOWN;
        halfStep();
        return;
    default:
        secondStep();
        return;
    }
}

void qzWidgetViewToolbar::onShowClicked(wxCommandEvent&)
{
    qzWidget* widget = widgetOf(m_item);
    if (!widget || !widget->canShow())
        return;
    widget->reload();
    if (isDesktopProgramGone(galleryLibrary()))
        launchDesktopProgram(true, true);
    widget->show(nullptr, true);
}

void qzWidgetViewToolbar::onHideClicked(wxCommandEvent&)
{
    qzIView* view = m_item ? m_item->getView() : nullptr;
    qzObjectIns* instance = view ? view->getObjectIns() : nullptr;
    if (!instance)
        return;
    qzLibrary* library = galleryLibrary();
    if (isDesktopProgramGone(library))
        launchDesktopProgram(true, true);
    closeWidgetInstanceAndReport(library, instance);
    // Hides without the slide. With both timers stopped no pending tick can bring the bar back,
    // and STATE_HIDDEN lets the next show skip the half step.
    m_animationTimer.Stop();
    m_leaveTimer.Stop();
    m_state = STATE_HIDDEN;
    qzBmpBlendWindow::Show(false);
}

void qzWidgetViewToolbar::onCodeClicked(wxCommandEvent&)
{
    qzWidget* widget = widgetOf(m_item);
    if (!widget)
        return;
    widget->reload();
    qzLibrary* library = galleryLibrary();
    qzWebWidget* web = library ? library->dynamicConvertWebWidget(widget) : nullptr;
    // widgetOf found a widget, so m_item and its view are not null here.
    qzObjectIns* instance = m_item->getView()->getObjectIns();
    const HWND parent = mainWindowHandle();
    const std::wstring code = convertUtf8ToWstring(widget->getInstanceCode(instance).str());
    // A web widget gets the dialog with both URL and code, the others the code alone.
    if (web) {
        const std::wstring url = convertUtf8ToWstring(web->getInstanceURL(instance).str());
        showQZUrlDialogCode(url.c_str(), static_cast<int>(url.size()), code.c_str(), static_cast<int>(code.size()),
                            parent);
    } else {
        showDialogCode(code.c_str(), static_cast<int>(code.size()), parent);
    }
}
