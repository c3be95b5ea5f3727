/*
 * Shows the search row: a bar for opening a web search and, below it, pages of tags fetched from
 * the server. Activation builds the bar if needed, shows it and asks for the tags through the
 * download manager; the answer comes back as an event in onTagList. The bar's controls are
 * children of the browser's window, not of a page, so they are shown and hidden with the row. The
 * tag list is changed only as a whole: methods that would change single entries throw through
 * refuse.
 */
#include "manager/gallery/qzSearchMenuItem.h"
#include "manager/gallery/model/GalleryApp.h"
#include "manager/download/qzDownloadManager.h"
#include "manager/data/SearchAddress.h"
#include "manager/gallery/NavMenuItemServerRow.h"
#include "manager/download/qzDownloadTagListTask.h"
#include "manager/gallery/model/qzIManagerBrowser.h"
#include "manager/gallery/qzSearchTagView.h"
#include "manager/gallery/qzSearchWidgetPageView.h"
#include "manager/data/qzShowTagListEvent.h"
#include "manager/data/Utf8Text.h"
#include "share/CErrLog.h"
#include "toolkit/ToBeImplementedException.h"
#include "toolkit/qzBitmapLabelButton.h"
#include "toolkit/qzBitmapLabelURLButton.h"
#include "toolkit/qzCombobox.h"
#include "toolkit/qzLayoutFormat.h"
#include "toolkit/qzMargins.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzSkinImage.h"
#include "toolkit/qzStaticBitmap.h"
#include "toolkit/qzStaticText.h"
#include "toolkit/qzTextCtrl.h"
#include <wx/textctrl.h>

namespace {

// Made by the first search row and kept for the process.
struct SearchSkin
{
    // Indexed by state: 0 normal, 1 hover, 2 pressed.
    wxBitmap button[3];
    wxBitmap heading;
    wxBitmap icon;
    wxFont choiceFont;
};

const SearchSkin* searchSkin = nullptr;

// Being noreturn, it lets the bool methods below end without a return value. The callers pass
// their own __LINE__, so the exception names the refusing method and not this helper; the empty
// wide literal makes the joined file name wide as well.
[[noreturn]] void refuse(const wchar_t* message, int line)
{
    throw ToBeImplementedException(message, L"" __FILE__, line);
}

}  // namespace

qzSearchMenuItem::qzSearchMenuItem(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                                   const wxBitmap& bitmap, const wxPoint& pos, const wxSize& size, long style,
                                   const wxValidator& validator, const wxString& name)
    : qzNavMenuItem(parentObject, transparent, parent, id, bitmap, pos, size, style, validator, name)
{
    // buildSearchBar uses searchSkin without a null test and relies on this call.
    loadSkins();
    Bind(qzEVT_SHOW_TAG_LIST, &qzSearchMenuItem::onTagList, this);
}

qzSearchMenuItem::~qzSearchMenuItem()
{
}

void qzSearchMenuItem::loadSkins()
{
    if (searchSkin)
        return;
    SearchSkin* skin = new SearchSkin;
    skin->button[0] = loadSkinImage(wxT("search_normal.png"), wxBITMAP_TYPE_PNG);
    skin->button[1] = loadSkinImage(wxT("search_hover.png"), wxBITMAP_TYPE_PNG);
    skin->button[2] = loadSkinImage(wxT("search_down.png"), wxBITMAP_TYPE_PNG);
    skin->heading = loadSkinImage(wxT("tagView.png"), wxBITMAP_TYPE_PNG);
    skin->icon = loadSkinImage(wxT("SearchNormal.png"), wxBITMAP_TYPE_PNG);
    skin->choiceFont = getDefaultFont();
    // Width 0 lets the system choose the width that suits a height of 12 pixels.
    skin->choiceFont.SetPixelSize(wxSize(0, 12));
    // Assigned last, so that a non-null searchSkin is always completely filled.
    searchSkin = skin;
}

bool qzSearchMenuItem::onToggledOn(qzIManagerBrowser* browser)
{
    // Building comes before showing, because showSearchBar skips controls that do not exist yet.
    // From the second activation on, nothing is built and the old controls just reappear.
    buildSearchBar(browser);
    showSearchBar(true);
    reloadFromServer(false);
    return qzNavMenuItem::onToggledOn(browser);
}

bool qzSearchMenuItem::onToggledOff(qzIManagerBrowser* browser, _qzPageSet* pages, int pageIndex)
{
    // The base class's work on the pages does not cover the bar, which would otherwise stay
    // visible over the next row's content.
    showSearchBar(false);
    return qzNavMenuItem::onToggledOff(browser, pages, pageIndex);
}

void qzSearchMenuItem::buildSearchBar(qzIManagerBrowser* browser)
{
    if (!browser)
        return;
    qzITransObject* object = browser->getTransObject();
    wxWindow* window = browser->getWindow();
    // Each control has its own null test, so repeated calls create nothing twice. From left to
    // right the bar holds the icon at x 40 to 56, the choice at 60 to 135, the text at 140 to 540
    // and the button at 542 to 577.
    if (!m_searchText)
        m_searchText = new qzTextCtrl(object, window, wxID_ANY, wxPoint(140, 10), wxSize(400, 20), 0, wxString(), 0);
    if (!m_searchButton) {
        m_searchButton = new qzBitmapLabelButton(object, true, window, wxID_ANY, searchSkin->button[0],
                                                 wxPoint(542, 9), wxSize(35, 22), 0, wxDefaultValidator,
                                                 wxT("qzBitmapButton"));
        m_searchButton->SetBitmapCurrent(searchSkin->button[1]);
        m_searchButton->SetBitmapPressed(searchSkin->button[2]);
        m_searchButton->SetToolTip(wxString(L"提示：点击搜索按键后将会自动打开澄屿widet搜索结果页面"));
        m_searchButton->Bind(wxEVT_BUTTON, &qzSearchMenuItem::onSearchClicked, this);
    }
    if (!m_searchIcon) {
        m_searchIcon = new qzStaticBitmap(object, true, window, wxID_ANY, wxNullBitmap, wxPoint(40, 9),
                                          wxSize(16, 22), 0, wxT("qzStaticBitmap"));
        m_searchIcon->SetBitmap(searchSkin->icon);
        m_searchIcon->setBitmapAlignment(QZ_ALIGN_CENTRE);
        m_searchIcon->setScaleBitmap(true);
        m_searchIcon->setBackgroundBrush(*wxTRANSPARENT_BRUSH);
        // An alpha of 0 makes the border invisible.
        m_searchIcon->setBorderColour(wxColour(0, 0, 0, 0));
    }
    if (!m_tagsHeading) {
        m_tagsHeading = new qzStaticBitmap(object, true, window, wxID_ANY, searchSkin->heading, wxPoint(9, 45),
                                           wxSize(65, 13), 0, wxT("qzStaticBitmap"));
        m_tagsHeading->setBorderSize(wxSize(0, 0));
        m_tagsHeading->setBackgroundBrush(*wxTRANSPARENT_BRUSH);
    }
    if (!m_kindChoice) {
        // The order matters: the selected index goes to SearchAddress::build as the kind of
        // search, so the entries must follow the numbering of the SearchAddress kinds.
        const wxString kinds[] = {wxString(L"关键字"), wxString(L"标签"), wxString(L"作者")};
        m_kindChoice = new qzCombobox(object, false, window, wxID_ANY, kinds[SearchAddress::KindTag], wxPoint(60, 9),
                                      wxSize(75, 22), 3, kinds, wxCB_READONLY, wxDefaultValidator,
                                      wxT("qzcomboBox"));
        m_kindChoice->SetSelection(SearchAddress::KindTag);
        m_kindChoice->SetFont(searchSkin->choiceFont);
        m_kindChoice->SetForegroundColour(wxColour(0, 0, 0));
    }
}

void qzSearchMenuItem::showSearchBar(bool show)
{
    wxWindow* controls[] = {m_searchText, m_searchButton, m_searchIcon, m_tagsHeading, m_kindChoice};
    // Controls may still be null if the row was never activated with a browser.
    for (wxWindow* control : controls)
        if (control)
            control->Show(show);
}

void qzSearchMenuItem::onSearchClicked(wxCommandEvent&)
{
    if (!m_searchText || !m_kindChoice)
        return;
    wxTextCtrl* text = m_searchText->getTextCtrl();
    const std::string address = SearchAddress::build(text->GetValue().utf8_string(), m_kindChoice->GetSelection());
    // An empty address means that there is no page to open. The field is cleared below in both
    // cases.
    if (address.empty())
        CErrLog::Write("No server is set: the search page was not opened");
    else
        qzBitmapLabelURLButton::openWebAddress(fromUtf8(address));
    text->SetValue(wxString());
    // Comes after SetValue, so that the snapshot is brought up to date with the emptied field.
    m_searchText->updateSnapshot();
}

void qzSearchMenuItem::reloadFromServer(bool force)
{
    if (!m_schedule.isDue(force))
        return;
    GalleryApp* app = galleryApp();
    qzDownloadManager* downloads = app ? app->getDownloadManager() : nullptr;
    // Leaves before the schedule is touched, so no request is recorded that was never made. A
    // manager found here also proves that app is not null, which the next line relies on.
    if (!downloads)
        return;
    qzDownloadTagListTask* task = new qzDownloadTagListTask(app->getLibrary());
    task->setEventId(GetId());
    // The new task serves first as a search key, with its event id already set. If the manager has
    // such a task, this one is released and the schedule is told that no new request was made;
    // otherwise it is handed to the manager and not released here.
    if (downloads->hasTask(task)) {
        m_schedule.onRequested(false);
        task->release();
        return;
    }
    m_schedule.onRequested(true);
    downloads->addTask(0, task, false);
}

void qzSearchMenuItem::onTagList(qzShowTagListEvent& event)
{
    // Passes the row's schedule along with the outcome, so that the request noted in
    // reloadFromServer can be concluded.
    NavMenuItemServerRow(*this, m_browser).applyResult(m_schedule, event.isSuccess(), event.isForwarded(),
                                 wxString(L"获取widget标签失败，请稍候再试！"));
}

const qzMargins& qzSearchMenuItem::getPageLayout()
{
    // Keeps the top 70 pixels free for the bar: the tags heading starts at y 45, is 13 high and
    // ends at 58, leaving 12 pixels above the tags. Static because a reference to it is returned.
    static const qzMargins belowTheBar(0, 70, 0, 0);
    return belowTheBar;
}

wxSize& qzSearchMenuItem::getItemViewSize(wxSize& out, qzIView* view)
{
    // Unlike a row of equal tiles, the size is worked out for each view.
    out = tagViewSize(view);
    return out;
}

qzIPageView* qzSearchMenuItem::createPage(qzIManagerBrowser* browser)
{
    if (!browser || !browser->getWindow())
        return nullptr;
    wxWindow* window = browser->getWindow();
    // This row needs its own page class, so it does not call the base createPage but makes the
    // page itself and passes it to adoptPage. The page starts at -1000, -1000, outside the visible
    // area, until it is laid out.
    qzSearchWidgetPageView* page =
        new qzSearchWidgetPageView(browser->getTransObject(), true, window, wxID_ANY, wxPoint(-1000, -1000),
                                   wxSize(window->GetSize().x, 350), 0, wxT("qzTransPanel"),
                                   ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
    adoptPage(page, browser);
    page->getLayoutFormat().setHorizontalGap(15);
    page->getLayoutFormat().setVerticalGap(10);
    page->setEmptyText(ServerListRow::waitingText(NavMenuItemServerRow::checkOnline()));
    return page;
}

qzIPageItemView* qzSearchMenuItem::createItemView(qzIPageView* page, bool show)
{
    // Falls back to the last page; if there is none either, no tag is made and the caller gets
    // null.
    if (!page)
        page = m_lastPage;
    if (!page)
        return nullptr;
    qzSearchTagView* tag = new qzSearchTagView(page->getTransObject(), true, page->getWindow(), wxID_ANY);
    tag->Show(show);
    tag->addClipWindow(page->getWindow());
    m_tiles.push_back(tag);
    return tag;
}

// Lets the removing methods tell a view of this row from one of another group. Without pages the
// answer is false.
bool qzSearchMenuItem::showsView(qzIView* view)
{
    for (qzIPageView* page : m_pages)
        if (page->findView(view, nullptr))
            return true;
    return false;
}

// The tags come only from the server's cloud: single changes are refused. A view or widget the page does
// not show has nothing to refuse, so the main window's notifications for other groups pass quietly.
bool qzSearchMenuItem::insertView(qzIView* view, int position)
{
    // Position -1 goes to the base class and is the one way in for single views; any other, 0
    // included, throws.
    if (position == -1)
        return qzNavMenuItem::insertView(view, position);
    // Takes over the caller's reference, so that it is released while the exception thrown by the
    // next line unwinds the stack.
    AutoCleanComInterface<qzIView> consumed(view);
    refuse(L"We can not insert into search menu pages at random pos", __LINE__);
}

bool qzSearchMenuItem::insertViews(std::vector<qzIView*>&, std::vector<int>*)
{
    refuse(L"We can not insert a list of new views into search menu pages.", __LINE__);
}

bool qzSearchMenuItem::removeViews(std::vector<qzIView*>& views)
{
    // One shown view is enough to refuse the whole list, and nothing has been removed by then. An
    // empty list, or one with only foreign views, counts as done and returns true.
    for (qzIView* view : views)
        if (showsView(view))
            refuse(L"We can not remove a list of views from search menu pages.", __LINE__);
    return true;
}

bool qzSearchMenuItem::removeView(qzIView* view)
{
    // Reports false for a foreign view, whereas removeViews and removeWidget return true in that
    // case.
    if (!showsView(view))
        return false;
    refuse(L"We can not remove view from search menu pages.", __LINE__);
}

bool qzSearchMenuItem::removeWidget(qzIWidget* widget)
{
    // The test is by widget, since the caller has no view at hand; the first page that shows it
    // ends the call with an exception.
    for (qzIPageView* page : m_pages)
        if (page->findViewByWidget(widget, nullptr))
            refuse(L"We can not remove widget from search menu pages.", __LINE__);
    return true;
}

bool qzSearchMenuItem::removePage(qzIPageView*)
{
    // Throws for every page, shown or not, so callers must not use it as a harmless request;
    // removePageAt does the same for every index.
    refuse(L"We can not remove qzSearchWidgetPageView from search menu pages.", __LINE__);
}

bool qzSearchMenuItem::removePageAt(int)
{
    refuse(L"We can not remove qzSearchWidgetPageView from search menu pages.", __LINE__);
}
