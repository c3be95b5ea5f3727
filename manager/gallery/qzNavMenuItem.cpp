/*
 * Builds and keeps the pages of tiles for one group and swaps them in and out of the browser as
 * the row is activated. A click only sends a list event to the parent; onToggledOn then does the
 * work, putting kept pages back or, without any for that browser, building them through createPage
 * and createItemView. Pages are child windows of the browser's window, not of the row, so m_pages,
 * m_tiles and m_lastPage must change together and destroyPages must run before the row goes.
 * Renaming happens in a text box over the row and is stored when that box loses the focus.
 */
#include "manager/gallery/qzNavMenuItem.h"
#include "manager/gallery/model/GalleryApp.h"
#include "manager/data/ManagerLog.h"
#include "manager/gallery/model/qzIManagerBrowser.h"
#include "manager/gallery/qzManagerWindow.h"
#include "manager/gallery/qzSingleWidgetView.h"
#include "manager/gallery/qzWidgetPageView.h"
#include "manager/data/Utf8Text.h"
#include "share/qzIGroup.h"
#include "share/qzIView.h"
#include "share/qzIViewVector.h"
#include "toolkit/qzListEvent.h"
#include "toolkit/qzPaintDC.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzStaticText.h"
#include "toolkit/qzTextCtrl.h"
#include <windows.h>
#include <algorithm>
#include <cstdlib>

namespace {

const wxSize kTileSize(84, 99);
const qzMargins kTextMargins(8, 2, 0, 0);
// The renderer's flags: left, vertically centred.
const int kTextAlignment = 33;
const wxString kWaitingText = wxString::FromUTF8("正在读取widget,请稍候");
const wxColour kCyan(0, 255, 255, 255);

wxFont& labelFont()
{
    // Never destroyed: static destructors run after wx has shut down its GDI objects.
    static wxFont* font = new wxFont;
    return *font;
}

}  // namespace

void qzNavMenuItem::initSkin()
{
    // The font is shared by every row, so only the first row made sets it up.
    if (labelFont().IsOk())
        return;
    wxFont font = getDefaultFont();
    font.SetPointSize(10);
    labelFont() = font;
}

qzNavMenuItem::qzNavMenuItem(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                             const wxBitmap& bitmap, const wxPoint& pos, const wxSize& size, long style,
                             const wxValidator& validator, const wxString& name)
    : qzBitmapToggleButton(parentObject, transparent, parent, id, bitmap, pos, size, style, validator, name)
{
    initSkin();
    setNormalTextColour(wxColour(0, 255, 0));
    setPressedTextColour(wxColour(255, 255, 51));
    setHoverTextColour(wxColour(255, 255, 255));
    setDisabledTextColour(wxColour(153, 153, 153));
    setTextAlignment(kTextAlignment);
    setTextMargins(kTextMargins);
    setTextFont(labelFont());
    // Counts as activity, so a row that was never opened does not look idle since time zero to the
    // memory clean-up.
    m_lastActiveTime = GetTickCount();
    Bind(wxEVT_BUTTON, &qzNavMenuItem::onButtonClicked, this);
    Bind(wxEVT_KEY_UP, &qzNavMenuItem::onKeyUp, this);
}

// The pages are the browser's child windows: at the main window's end they may be gone already, so only
// destroyItem destroys them.
qzNavMenuItem::~qzNavMenuItem()
{
}

void qzNavMenuItem::setGroup(qzIGroup* group)
{
    // The old group is let go here; a null group leaves the old label standing.
    m_group.attach(group);
    if (group)
        setLabelText(fromUtf8(group->getName()));
}

AutoCleanComInterface<qzIGroup>& qzNavMenuItem::getGroup(AutoCleanComInterface<qzIGroup>& out)
{
    out.attach(m_group.get(), true);
    return out;
}

// Returns true when the kept pages were put back and false when they had to be built. Kept pages
// serve only the browser they were made for, because their windows are children of its window;
// another browser gets new ones.
bool qzNavMenuItem::onToggledOn(qzIManagerBrowser* browser)
{
    m_lastActiveTime = GetTickCount();
    if (!m_pages.empty() && browser == m_browser) {
        for (qzIPageView* page : m_pages) {
            browser->addPage(page);
            page->getWindow()->Show();
        }
        if (m_pageIndex != 0)
            browser->gotoPage(m_pageIndex, true, true);
        return true;
    }
    if (!m_pages.empty())
        destroyPages();
    // Must be set before buildPages: isActive, which adoptPage asks for each page, and
    // paintWaitingText both read m_browser.
    m_browser = browser;
    buildPages(browser);
    return false;
}

bool qzNavMenuItem::onToggledOff(qzIManagerBrowser*, _qzPageSet*, int pageIndex)
{
    // The pages stay in m_pages, so the next activation with the same browser can show them again
    // at this index.
    m_pageIndex = pageIndex;
    return true;
}

// Fills page after page in the order of the group's views. With a capacity of 12 and 30 views, new
// pages start after the 12th and 24th tile, giving 12, 12 and 6; with exactly 12 views no second
// page is made, since a new one is opened only while a view is left for it.
void qzNavMenuItem::buildPages(qzIManagerBrowser* browser)
{
    qzIPageView* page = createPage(browser);
    if (!page) {
        QZ_MANAGER_LOG("We should not come to here");
        return;
    }
    // createPage leaves this first page hidden, because isActive needs it at index 0 of the
    // browser. Adding it here makes the row active, so adoptPage adds the later pages by itself.
    // If the browser still holds another page there, all of this row's pages stay hidden.
    if (!browser->listPageAt(0)) {
        browser->addPage(page);
        page->getWindow()->Show();
        paintWaitingText(page);
    }
    if (!m_group)
        return;
    qzIViewVector views;
    m_group->getViews(views);
    int cap = page->capacity();
    int n = page->viewCount();
    for (size_t i = 0; i < views.size(); ++i) {
        qzIPageItemView* tile = createItemView(page, true);
        tile->attachView(views[i]);
        // The tile has the view now; clearing the slot keeps releaseAll below from releasing it a
        // second time.
        views[i] = nullptr;
        const wxSize size = tile->getSize();
        // A tile without an area takes no place on the page and is not counted in n.
        if (size.x == 0 || size.y == 0) {
            dropTile(tile);
            continue;
        }
        page->insertView(tile, -1, true);
        ++n;
        if (n < cap || i + 1 >= views.size())
            continue;
        wxSize next;
        // Capacity -1 means no fixed number: n < cap is then never true, and the page is asked
        // whether the next view's tile still fits.
        if (cap == -1 && page->canFit(getItemViewSize(next, views[i + 1])))
            continue;
        page = createPage(browser);
        if (!page)
            break;
        n = 0;
        cap = page->capacity();
    }
    views.releaseAll();
}

// Swaps the page's empty text for the waiting text and flushes the repaint, so that it is on
// screen before the tiles are built, which keeps this thread busy.
void qzNavMenuItem::paintWaitingText(qzIPageView* page)
{
    const wxString saved = page->getEmptyText();
    page->setEmptyText(kWaitingText);
    if (auto* browserObject = dynamic_cast<qzTransCommonObject*>(m_browser->getTransObject())) {
        browserObject->delayRefresh(wxRegion(m_browser->getWindow()->GetClientRect()));
        browserObject->flushDelayRefresh();
    }
    page->setEmptyText(saved);
    // The page paints into a buffer of its own, which now holds the waiting text; it must be
    // invalidated for the restored text or the tiles to appear.
    if (auto* pageObject = dynamic_cast<qzTransCommonObject*>(page->getTransObject())) {
        wxRegion area(page->getWindow()->GetClientRect());
        pageObject->invalidateBuffer(area, page->getWindow());
    }
}

void qzNavMenuItem::dropTile(qzIPageItemView* tile)
{
    // createItemView has already listed the tile, so it has to leave m_tiles before it is
    // destroyed, or a dangling pointer would stay behind.
    auto it = std::find(m_tiles.begin(), m_tiles.end(), tile);
    if (it != m_tiles.end())
        m_tiles.erase(it);
    tile->destroyItem();
}

qzIPageView* qzNavMenuItem::createPage(qzIManagerBrowser* browser)
{
    if (!browser || !browser->getWindow())
        return nullptr;
    wxWindow* browserWindow = browser->getWindow();
    auto* page = new qzWidgetPageView(browser->getTransObject(), true, browserWindow, wxID_ANY, wxPoint(-1000, -1000),
                                      browserWindow->GetSize(), 0, wxT("qzTransPanel"),
                                      ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
    adoptPage(page, browser);
    return page;
}

void qzNavMenuItem::adoptPage(qzWidgetPageView* page, qzIManagerBrowser* browser)
{
    m_lastPage = page;
    // Comes before the isActive call below, which compares the front of m_pages with the browser's
    // first page.
    m_pages.push_back(page);
    page->addClipWindow(browser->getWindow());
    if (qzManagerWindow* main = galleryMainWindow()) {
        main->enableDragBy(page);
        main->enableDragBy(page->getEmptyTextControl());
    }
    page->setBufferPaintingMode(ETBPM_OWN_BUFFER, page);
    if (isActive()) {
        browser->addPage(page);
        page->Show();
    } else {
        page->Hide();
    }
}

// The tile is listed in m_tiles at once, but its position is only a placeholder until the caller
// inserts it into a page.
qzIPageItemView* qzNavMenuItem::createItemView(qzIPageView* page, bool show)
{
    if (!page)
        page = m_lastPage;
    if (!page)
        return nullptr;
    wxWindow* pageWindow = page->getWindow();
    auto* tile = new qzSingleWidgetView(page->getTransObject(), true, pageWindow, wxID_ANY, wxPoint(300, 300),
                                        kTileSize, 0, wxT("qzSingleWidgetView"),
                                        ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR, true);
    tile->Show(show);
    tile->addClipWindow(pageWindow);
    m_tiles.push_back(tile);
    return tile;
}

bool qzNavMenuItem::isActive()
{
    // Judged by what the browser shows, not by the toggle state: a row can be toggled on and still
    // have no pages there.
    return m_browser && !m_pages.empty() && m_browser->isPageAt(m_pages.front(), 0);
}

void qzNavMenuItem::destroyPages()
{
    // The tiles are child windows of their pages and go with them, so m_tiles is only cleared.
    for (qzIPageView* page : m_pages)
        page->destroyItem();
    m_pages.clear();
    m_tiles.clear();
    m_lastPage = nullptr;
}

void qzNavMenuItem::releasePages(bool forgetPageIndex)
{
    // With m_pages empty, the next onToggledOn builds the pages anew from the group.
    destroyPages();
    if (forgetPageIndex)
        m_pageIndex = 0;
}

void qzNavMenuItem::releasePages()
{
    releasePages(false);
}

int qzNavMenuItem::getPageCount()
{
    return static_cast<int>(m_pages.size());
}

unsigned long qzNavMenuItem::getLastActiveTime()
{
    return m_lastActiveTime;
}

int qzNavMenuItem::pageCount()
{
    return static_cast<int>(m_pages.size());
}

namespace {
// index -1 is the last; null for any other index outside the list.
template <class T>
T* elementAt(const std::vector<T*>& list, int index)
{
    // The cast keeps the comparison signed; against an unsigned size, index -1 would turn into a
    // huge number and never reach the last element.
    if (list.empty() || index < -1 || index >= static_cast<int>(list.size()))
        return nullptr;
    return index == -1 ? list.back() : list[index];
}
}  // namespace

qzIPageView* qzNavMenuItem::pageAt(int index)
{
    return elementAt(m_pages, index);
}

int qzNavMenuItem::viewCount()
{
    return static_cast<int>(m_tiles.size());
}

qzIPageItemView* qzNavMenuItem::viewAt(int index)
{
    return elementAt(m_tiles, index);
}

const qzMargins& qzNavMenuItem::getPageLayout()
{
    static const qzMargins none(0, 0, 0, 0);
    return none;
}

wxSize& qzNavMenuItem::getItemViewSize(wxSize& out, qzIView*)
{
    // The same for every view, so buildPages can measure the next view before a tile exists for
    // it.
    out = kTileSize;
    return out;
}

void qzNavMenuItem::reloadFromServer(bool)
{
}

wxPoint qzNavMenuItem::getPosition()
{
    return GetPosition();
}

wxSize qzNavMenuItem::getSize()
{
    return GetSize();
}

// Rows move one by one: a batch is not used.
bool qzNavMenuItem::moveTo(const wxPoint& position, HDWP)
{
    return qzMoveWindowTo(this, position, nullptr);
}

qzITransObject* qzNavMenuItem::getTransObject()
{
    return static_cast<qzTransChild*>(this);
}

void qzNavMenuItem::enableItem(bool)
{
}

void qzNavMenuItem::destroyItem()
{
    // Destroying the row would not take the pages along, as they belong to the browser's window.
    destroyPages();
    Destroy();
}

void qzNavMenuItem::setSelected(bool selected)
{
    setToggled(selected);
    Refresh();
}

bool qzNavMenuItem::isSelected()
{
    return isToggled();
}

void qzNavMenuItem::onSelectionChanged()
{
    Refresh();
}

void qzNavMenuItem::onButtonClicked(wxCommandEvent&)
{
    qzListEvent activated(qzEVT_LIST_ITEM_ACTIVATED, -1);
    activated.setItem(this);
    activated.SetEventObject(this);
    // ProcessEvent runs the parent's handlers before it returns. The button event itself is not
    // skipped, so it goes no further up than this row.
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->ProcessEvent(activated);
}

void qzNavMenuItem::onKeyUp(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_F2 && HasFocus())
        beginRename();
}

// A read-only group keeps its name: the toolbar's rename button already refuses it, and F2 is no
// other way round that.
void qzNavMenuItem::beginRename()
{
    if (!m_group || m_group->isReadOnly())
        return;
    // Made at the first rename, then only hidden and shown again; as a child window it is
    // destroyed with the row.
    if (!m_renameBox) {
        m_renameBox = new qzTextCtrl(static_cast<qzTransChild*>(this), this, wxID_ANY, wxPoint(0, 0), GetSize(), 0,
                                     wxString(), wxTE_PROCESS_ENTER | wxTE_RICH);
        wxTextCtrl* text = m_renameBox->getTextCtrl();
        text->Bind(wxEVT_KILL_FOCUS, &qzNavMenuItem::onRenameEnd, this);
        text->Bind(wxEVT_TEXT_ENTER, &qzNavMenuItem::onRenameEnter, this);
    } else {
        m_renameBox->Show();
    }
    const int top = std::abs(getTextMargins().top);
    m_renameBox->setContainerPosition(wxPoint(0, top));
    m_renameBox->setContainerSize(wxSize(GetSize().x, GetSize().y - top));
    wxTextCtrl* text = m_renameBox->getTextCtrl();
    text->Clear();
    wxTextAttr style;
    style.SetFont(getTextFont());
    style.SetLeftIndent(10);
    // Must precede SetValue, since a default style applies only to text entered after it.
    text->SetDefaultStyle(style);
    text->SetValue(getLabelText());
    m_renameBox->SetFocus();
}

void qzNavMenuItem::onRenameEnter(wxCommandEvent&)
{
    if (m_renameBox)
        SetFocus();
}

void qzNavMenuItem::onRenameEnd(wxFocusEvent& event)
{
    // The native text control needs to see the loss of focus too.
    event.Skip();
    if (!m_renameBox)
        return;
    const wxString text = m_renameBox->getTextCtrl()->GetValue();
    m_renameBox->Hide();
    // An unchanged name is neither saved nor reported.
    if (text == getLabelText())
        return;
    setLabelText(text);
    Refresh();
    if (!m_group)
        return;
    m_group->setName(text.utf8_str());
    m_group->save(true);
    if (GalleryApp* app = galleryApp()) {
        // This reference is meant for the call; the row keeps its own.
        m_group->AddRef();
        app->onGroupRenamed(m_group.get());
    }
}

bool qzNavMenuItem::setDragging(bool dragging)
{
    m_dragging = dragging;
    Refresh();
    return true;
}

bool qzNavMenuItem::setDropHighlight(bool highlight)
{
    m_dropHighlight = highlight;
    Refresh();
    return true;
}

bool qzNavMenuItem::isDragging()
{
    return m_dragging;
}

bool qzNavMenuItem::isDropHighlight()
{
    return m_dropHighlight;
}

void qzNavMenuItem::onPaintAction(qzPaintActionEvent& event)
{
    // The button is painted first so that the frame and the line lie on top of it.
    qzBitmapToggleButton::onPaintAction(event);
    if (!m_dragging && !m_dropHighlight)
        return;
    qzPaintDC dc(this, this, qzPaintDC::clippedToPaintRegion);
    std::unique_ptr<wxGraphicsContext> gc = dc.createGraphicsContext();
    if (!gc)
        return;
    const wxRect client = GetClientRect();
    const int w = client.width;
    const int h = client.height;
    if (m_dragging) {
        gc->SetBrush(*wxTRANSPARENT_BRUSH);
        gc->SetPen(wxPen(kCyan, 1, wxPENSTYLE_SHORT_DASH));
        gc->DrawRectangle(1, 1, w - 2, h - 2);
    }
    if (m_dropHighlight) {
        gc->SetPen(wxPen(kCyan, 2, wxPENSTYLE_LONG_DASH));
        // Drawn just above the lower edge: in a row 30 high the line is centred on y 26.
        gc->StrokeLine(0, h - 4, w - 1, h - 4);
    }
}
