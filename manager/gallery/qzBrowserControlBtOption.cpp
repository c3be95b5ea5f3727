/*
 * Shows a row of buttons picked by a bit mask and carries out their clicks on the active menu
 * item. The windows are made on first use, and m_buttons, g_bitmaps and kButtons share one index,
 * which leads from a clicked window back to its bit. Adding, copying and moving run in two steps:
 * openWithMode stores the mode, disables the parent and opens a group window, which later calls
 * onGroupsSelected or onCancelled. Changes to groups run inside one DatabaseScope, so helpers
 * called within an open one are told not to start their own.
 */
#include "manager/gallery/qzBrowserControlBtOption.h"
#include "manager/gallery/model/GalleryApp.h"
#include "manager/data/ManagerLog.h"
#include "manager/gallery/model/WidgetInstanceClosing.h"
#include "manager/dialogs/qzAddToFolderWindow.h"
#include "manager/gallery/model/qzIManagerBrowser.h"
#include "manager/gallery/model/qzINavMenu.h"
#include "manager/gallery/model/qzINavMenuItem.h"
#include "manager/gallery/model/qzIPageItemView.h"
#include "manager/gallery/model/qzIPageView.h"
#include "manager/gallery/qzManagerWindow.h"
#include "manager/gallery/model/qzPageItemMatchSelected.h"
#include "manager/data/Utf8Text.h"
#include "share/CCfgFile.h"
#include "share/qzIGroup.h"
#include "share/qzIView.h"
#include "share/qzLibrary.h"
#include "share/qzObjectIns.h"
#include "toolkit/ToBeImplementedException.h"
#include "toolkit/qzBitmapButton.h"
#include "toolkit/qzException.h"
#include "toolkit/qzNewListItemControl.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzTransCommonObject.h"
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <algorithm>
#include <exception>

namespace {

// A bitmap button that is also a layout item, so m_layout can place it.
typedef qzNewListItemControl<qzBitmapButton, qzILayoutListItem> qzActionButton;

// Describes one button; prefix is the start of its picture names, which skinName completes with
// the state.
struct ButtonSpec
{
    int bit;  // 0: the show-all button, which has none
    const wchar_t* prefix;
    wxSize size;
};

// In the order of the fields; the index into the bar's buttons.
const ButtonSpec kButtons[] = {
    {EBB_SELECT_ALL, L"selectAll", wxSize(34, 19)},   {EBB_DESELECT_ALL, L"deSelect", wxSize(34, 19)},
    {EBB_ADD_TO_FAV, L"addtoFav", wxSize(34, 19)},    {EBB_DELETE, L"delete", wxSize(34, 19)},
    {EBB_DELETE_ALL, L"deleteAll", wxSize(55, 19)},   {EBB_CLOSE_ALL, L"closeAll", wxSize(55, 19)},
    {EBB_COPY, L"copy", wxSize(34, 19)},              {EBB_MOVE, L"move", wxSize(34, 19)},
    {EBB_CLOSE, L"close", wxSize(34, 19)},            {EBB_SHOW_SELECTED, L"showSelected", wxSize(66, 19)},
    {0, L"showAll", wxSize(66, 19)},                  {EBB_UPDATE, L"update", wxSize(34, 19)},
    {EBB_VIEW_ALL, L"viewAll", wxSize(66, 19)},
};
const int kButtonCount = sizeof(kButtons) / sizeof(kButtons[0]);
// The row from left to right; show selected comes last, after the selected-only view is settled.
const int kRowBits[] = {EBB_SELECT_ALL, EBB_DESELECT_ALL, EBB_ADD_TO_FAV, EBB_DELETE, EBB_DELETE_ALL, EBB_CLOSE_ALL,
                        EBB_COPY, EBB_MOVE, EBB_CLOSE, EBB_UPDATE, EBB_VIEW_ALL};

struct ButtonBitmaps
{
    wxBitmap normal, hover, down;
};
// Indexed like kButtons. Never destroyed: static destructors run after wx has shut down its GDI objects.
ButtonBitmaps* const g_bitmaps = new ButtonBitmaps[kButtonCount];

// Bit 0 finds the show-all button, so it is a valid argument; an unknown bit gives -1.
int indexOfBit(int bit)
{
    for (int i = 0; i < kButtonCount; ++i)
        if (kButtons[i].bit == bit)
            return i;
    return -1;
}

wxString skinName(int index, const wchar_t* state)
{
    // The view-all pictures carry capitals.
    wxString suffix(state);
    // Character 1 is the letter after the underscore, so "_normal.png" becomes "_Normal.png" and
    // the whole name "viewAll_Normal.png".
    if (kButtons[index].bit == EBB_VIEW_ALL)
        suffix[1] = wxToupper(suffix[1]);
    return wxString(kButtons[index].prefix) + suffix;
}

// One transaction around a group change: committed when the change ends normally, rolled back when it throws.
class DatabaseScope
{
public:
    // Without use, or when there is no library, the scope does nothing. The number of exceptions
    // in flight is noted at the start, so a scope opened while another exception is already
    // unwinding is not taken for a failed one.
    explicit DatabaseScope(bool use)
        : m_library(use ? galleryLibrary() : nullptr), m_exceptionsBefore(std::uncaught_exceptions())
    {
        if (m_library)
            m_library->beginDatabase();
    }
    ~DatabaseScope()
    {
        if (!m_library)
            return;
        // More exceptions than at the start means that one is leaving this scope. commitDatabase
        // follows in either case, so each begin has its commit.
        if (std::uncaught_exceptions() > m_exceptionsBefore)
            m_library->abandonDatabase();
        m_library->commitDatabase();
    }
    // A copy would commit the same transaction a second time.
    DatabaseScope(const DatabaseScope&) = delete;
    DatabaseScope& operator=(const DatabaseScope&) = delete;

private:
    qzLibrary* m_library;
    int m_exceptionsBefore;
};

// Null entries are skipped, and the list is emptied so that no released pointer stays in it.
void releaseViews(std::vector<qzIView*>& views)
{
    for (qzIView* view : views)
        if (view)
            view->Release();
    views.clear();
}

// Views with a reference each, given back however the action ends.
class HeldViews
{
public:
    HeldViews() = default;
    ~HeldViews() { releaseViews(views); }
    // Two holders of the same list would release each view twice.
    HeldViews(const HeldViews&) = delete;
    HeldViews& operator=(const HeldViews&) = delete;

    std::vector<qzIView*> views;
};

}  // namespace

// Puts the widgets at the end of the group; only position -1 is supported, and this is checked
// before a transaction opens. Null widgets are skipped. Pass false for useTransaction when the
// caller already holds a DatabaseScope. Without a main window the group is still changed, and just
// the display is not told.
void addWidgetsToGroup(qzIGroup* group, const std::vector<qzWidget*>& widgets, int position, bool useTransaction)
{
    if (position != -1)
        throw ToBeImplementedException(L"insert at particular pos", QZ_SOURCE_FILE, __LINE__);
    if (!group)
        return;
    DatabaseScope transaction(useTransaction);
    qzManagerWindow* main = galleryMainWindow();
    for (qzWidget* widget : widgets) {
        if (!widget)
            continue;
        // A widget already in the group loses its old view first, so it ends up there once, at the
        // end, instead of twice.
        AutoCleanComInterface<qzIView> existing(group->findView(widget));
        if (existing) {
            existing->remove();
            if (main)
                main->onViewRemoved(RawPtr<qzIView>(existing.get()));
        }
        AutoCleanComInterface<qzIView> added(group->addWidget(widget));
        if (!added)
            continue;
        if (main) {
            // The window gets a reference of its own to keep, while the one in added is given back
            // at the end of the round.
            added->AddRef();
            main->onViewInserted(added.get(), position);
        }
        group->save(false);
    }
}

// Takes the views out of their group and then out of the row. The update bracket lets the row put
// off saving shifted positions until endUpdate, which gets false because the transaction is the
// business of this method or its caller. The order of the list may change on the way, as the row
// sorts it.
void removeViewsFromItem(qzINavMenuItem* item, std::vector<qzIView*>& views, bool useTransaction)
{
    if (!item)
        return;
    DatabaseScope transaction(useTransaction);
    item->beginUpdate();
    for (qzIView* view : views)
        if (view)
            view->remove();
    item->removeViews(views);
    item->endUpdate(false);
}

void closeWidgetInstance(qzObjectIns* instance, bool useTransaction)
{
    if (!instance)
        return;
    DatabaseScope transaction(useTransaction);
    closeWidgetInstanceAndReport(galleryLibrary(), instance);
}

// The pictures are loaded once and shared by all bars. One that cannot be loaded stays invalid,
// and createButtons then leaves that state of the button unset.
void qzBrowserControlBtOption::loadBitmaps()
{
    static bool loaded = false;
    if (loaded)
        return;
    for (int i = 0; i < kButtonCount; ++i) {
        g_bitmaps[i].normal = wxBitmap(getImagePath(false, skinName(i, L"_normal.png")), wxBITMAP_TYPE_ANY);
        g_bitmaps[i].hover = wxBitmap(getImagePath(false, skinName(i, L"_hover.png")), wxBITMAP_TYPE_ANY);
        g_bitmaps[i].down = wxBitmap(getImagePath(false, skinName(i, L"_down.png")), wxBITMAP_TYPE_ANY);
    }
    loaded = true;
}

qzBrowserControlBtOption::qzBrowserControlBtOption(qzTransCommonObject* parentObject, wxWindow* parent,
                                                   const wxPoint& anchor, const wxSize& rowSize)
    : m_anchor(anchor), m_rowSize(rowSize), m_layout(qzLayoutInnerList::LIST_ROW), m_parentObject(parentObject),
      m_parent(parent)
{
    m_layout.setHorizontalGap(1);
    m_layout.setSize(rowSize);
    m_layout.setUnbounded(true);
    loadBitmaps();
}

qzBrowserControlBtOption::~qzBrowserControlBtOption()
{
}

// Null for an unknown bit and also before the first showButtons, since the constructor makes no
// buttons. Bit 0 asks for the show-all button.
wxWindow* qzBrowserControlBtOption::getButton(int bit) const
{
    const int index = indexOfBit(bit);
    if (index < 0 || m_buttons.empty())
        return nullptr;
    return m_buttons[index]->getWindow();
}

// Fills m_buttons in the order of kButtons, which onButtonClicked and getButton rely on.
void qzBrowserControlBtOption::createButtons()
{
    if (!m_buttons.empty())
        return;
    for (int i = 0; i < kButtonCount; ++i) {
        auto* button = new qzActionButton(m_parentObject, true, m_parent, wxID_ANY);
        // Parked outside the visible area until the layout gives it a place.
        button->Move(-100, -100);
        button->SetSize(kButtons[i].size);
        if (g_bitmaps[i].normal.IsOk())
            button->SetBitmapLabel(g_bitmaps[i].normal);
        if (g_bitmaps[i].hover.IsOk())
            button->SetBitmapCurrent(g_bitmaps[i].hover);
        if (g_bitmaps[i].down.IsOk())
            button->SetBitmapPressed(g_bitmaps[i].down);
        button->Bind(wxEVT_BUTTON, &qzBrowserControlBtOption::onButtonClicked, this);
        button->Hide();
        m_buttons.push_back(button);
    }
}

// Rebuilds the row from the mask: the old items are taken out, the wanted buttons go in from left
// to right, and the finished row is pushed against the anchor.
void qzBrowserControlBtOption::showButtons(int mask)
{
    createButtons();
    // The old area is measured before the items leave the layout, because it has to be repainted
    // as well.
    wxRect oldRect;
    if (m_layout.getItemCount() > 0)
        m_layout.getItemsRect(0, -1, oldRect);
    qzLayoutElementVector taken;
    // The taken list is simply dropped; m_buttons still has the pointers.
    m_layout.takeItems(taken);

    for (int bit : kRowBits) {
        qzILayoutListItem* button = m_buttons[indexOfBit(bit)];
        wxWindow* window = button->getWindow();
        if (mask & bit) {
            if (!window->IsShown())
                window->Show();
            m_layout.insertItem(button, -1, DirtyRegionPtr());
        } else if (window->IsShown()) {
            window->Hide();
        }
    }
    // Going back to the full view also shows the show-selected button, so this must come before
    // the mask decides whether that button stays.
    setShowSelectedOnly(false);
    qzILayoutListItem* showSelected = m_buttons[indexOfBit(EBB_SHOW_SELECTED)];
    if (mask & EBB_SHOW_SELECTED) {
        showSelected->getWindow()->Show();
        m_layout.insertItem(showSelected, -1, DirtyRegionPtr());
    } else {
        showSelected->getWindow()->Hide();
    }

    wxRect newRect;
    if (m_layout.getItemCount() > 0) {
        m_layout.getItemsRect(0, -1, newRect);
        // The anchor is where the row's top right pixel belongs. A row at x 0 with width 120 ends
        // at 119; with the anchor at 500 it is scrolled by 381. The row therefore grows to the
        // left as buttons are added.
        const wxPoint topRight(newRect.x + newRect.width - 1, newRect.y);
        if (topRight != m_anchor) {
            m_layout.scrollBy(m_anchor.x - topRight.x, m_anchor.y - topRight.y, DirtyRegionPtr(), false);
            newRect.Offset(m_anchor.x - topRight.x, m_anchor.y - topRight.y);
        }
    }
    if (m_parentObject) {
        // Old and new area together, so that buttons which moved or went away leave no traces.
        wxRegion area(oldRect);
        area.Union(newRect);
        if (!area.IsEmpty())
            m_parentObject->delayRefresh(area);
    }
}

void qzBrowserControlBtOption::setShowSelectedOnly(bool selectedOnly)
{
    wxWindow* showSelected = getButton(EBB_SHOW_SELECTED);
    wxWindow* showAll = getButton(0);
    // The show-all button is not in the layout; it takes over the exact rectangle of the
    // show-selected button, which it replaces while the view is limited.
    if (selectedOnly && showSelected && showAll)
        showAll->SetSize(showSelected->GetRect());
    const bool wasSelectedOnly = m_selectedOnly;
    m_selectedOnly = selectedOnly;
    showSearchControls(!selectedOnly);
    if (qzIManagerBrowser* browser = getBrowser()) {
        // The new match starts with a count of 1, and the bar does not release it, so that
        // reference is left to the browser.
        if (selectedOnly)
            browser->applyMatch(new qzPageItemMatchSelected());
        else if (wasSelectedOnly && browser->hasMatch())
            browser->clearMatch();
    }
    if (showAll)
        showAll->Show(selectedOnly);
    if (showSelected)
        showSelected->Show(!selectedOnly);
}

qzINavMenu* qzBrowserControlBtOption::getNavMenu()
{
    qzManagerWindow* main = galleryMainWindow();
    return main ? main->getNavMenu() : nullptr;
}

qzIManagerBrowser* qzBrowserControlBtOption::getBrowser()
{
    qzManagerWindow* main = galleryMainWindow();
    return main ? main->getBrowser() : nullptr;
}

void qzBrowserControlBtOption::showSearchControls(bool show)
{
    if (qzManagerWindow* main = galleryMainWindow())
        main->showSearchControls(show);
}

// Null when there is no main window, no menu or no active item, so callers must check.
qzINavMenuItem* qzBrowserControlBtOption::getActiveMenuItem()
{
    qzINavMenu* menu = getNavMenu();
    return menu ? menu->itemAt(menu->getActiveIndex()) : nullptr;
}

// Each view comes with a reference, which is why callers collect into HeldViews. The last argument
// keeps the browser's match in force: a selected tile that is filtered out is not collected.
void qzBrowserControlBtOption::collectSelectedViews(std::vector<qzIView*>& out)
{
    if (qzINavMenuItem* item = getActiveMenuItem())
        item->collectViews(out, true, false);
}

void qzBrowserControlBtOption::onButtonClicked(wxCommandEvent& event)
{
    for (int i = 0; i < static_cast<int>(m_buttons.size()); ++i)
        if (event.GetEventObject() == m_buttons[i]->getWindow()) {
            click(kButtons[i].bit);
            return;
        }
}

void qzBrowserControlBtOption::click(int bit)
{
    switch (bit) {
    case EBB_SELECT_ALL: selectPage(true); break;
    case EBB_DESELECT_ALL: selectPage(false); break;
    case EBB_ADD_TO_FAV: openWithMode(ESGM_ADD); break;
    case EBB_COPY: openWithMode(ESGM_COPY); break;
    case EBB_MOVE: openWithMode(ESGM_MOVE); break;
    case EBB_DELETE: deleteSelected(); break;
    case EBB_DELETE_ALL: deleteAll(); break;
    case EBB_CLOSE_ALL: closeAll(); break;
    case EBB_CLOSE: closeSelected(); break;
    case EBB_SHOW_SELECTED: setShowSelectedOnly(true); break;
    case 0: setShowSelectedOnly(false); break;
    case EBB_UPDATE:
        if (qzINavMenuItem* item = getActiveMenuItem())
            item->reloadFromServer(true);
        break;
    case EBB_VIEW_ALL: viewAllTags(); break;
    default: break;
    }
}

// Works on the page now shown, not on the whole group. The cast gives null when there is no such
// page or it is not a tile page, and then nothing happens.
void qzBrowserControlBtOption::selectPage(bool selected)
{
    qzIManagerBrowser* browser = getBrowser();
    if (!browser)
        return;
    auto* page = dynamic_cast<qzIPageView*>(browser->listPageAt(browser->getCurrentPageIndex()));
    if (!page)
        return;
    for (int i = 0; i < page->viewCount(); ++i)
        if (qzIPageItemView* tile = page->viewAt(i))
            tile->setSelected(selected);
}

void qzBrowserControlBtOption::openWithMode(int mode)
{
    // Only the number is needed now, so the views are released at once; onGroupsSelected collects
    // the selection again when the user has chosen.
    int count = 0;
    {
        HeldViews selected;
        collectSelectedViews(selected.views);
        count = static_cast<int>(selected.views.size());
    }
    m_mode = mode;
    if (m_parent)
        m_parent->Enable(false);
    // If the window cannot be opened, nobody would report the end of the task and the parent would
    // stay disabled, so it is enabled here before the exception goes on.
    try {
        openGroupWindow(count);
    } catch (...) {
        onCancelled();
        throw;
    }
}

void qzBrowserControlBtOption::openGroupWindow(int selectedCount)
{
    auto* window = new qzAddToFolderWindow(m_mode, m_parent, wxID_ANY);
    AutoCleanComInterface<qzISelectGroupTask> task(this, true);
    window->setTask(task, selectedCount);
    window->Centre(wxBOTH);
    // Show returns at once; the choice arrives later through the task's callbacks.
    window->Show();
}

void qzBrowserControlBtOption::deleteSelected()
{
    HeldViews selected;
    collectSelectedViews(selected.views);
    qzINavMenuItem* item = getActiveMenuItem();
    if (!selected.views.empty() && item)
        removeViewsFromItem(item, selected.views, true);
}

void qzBrowserControlBtOption::deleteAll()
{
    wxMessageDialog question(nullptr, wxString::FromUTF8("确定要删除所有的widget吗？"),
                             wxString::FromUTF8("全部删除提示"), wxYES_NO);
    if (question.ShowModal() != wxID_YES)
        return;
    qzINavMenuItem* item = getActiveMenuItem();
    if (!item)
        return;
    DatabaseScope transaction(true);
    // A plain vector, because collectAllViews hands out borrowed pointers and there is nothing to
    // release.
    std::vector<qzIView*> views;
    item->collectAllViews(views);
    // The scope above already covers the removal, hence false.
    removeViewsFromItem(item, views, false);
}

void qzBrowserControlBtOption::closeAll()
{
    qzINavMenuItem* item = getActiveMenuItem();
    if (!item)
        return;
    std::vector<qzIView*> views;
    item->collectAllViews(views);
    // Sorted by position and then closed from the last to the first, so that a removal does not
    // shift the views still waiting.
    std::stable_sort(views.begin(), views.end(),
                     [](qzIView* a, qzIView* b) { return a->getPosition() < b->getPosition(); });
    DatabaseScope transaction(true);
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        closeWidgetInstance((*it)->getObjectIns(), false);
}

void qzBrowserControlBtOption::closeSelected()
{
    qzINavMenuItem* item = getActiveMenuItem();
    if (!item)
        return;
    // The references keep the views usable until the last instance has been closed.
    HeldViews selected;
    item->collectViews(selected.views, true, false);
    DatabaseScope transaction(true);
    for (qzIView* view : selected.views)
        if (view)
            closeWidgetInstance(view->getObjectIns(), false);
}

void qzBrowserControlBtOption::viewAllTags()
{
    const std::string url = CCfgFile::serverUrl("/Widgets/tags/");
    if (url.empty()) {
        QZ_MANAGER_LOG("no usable server set: the tag page is not opened");
        return;
    }
    wxLaunchDefaultBrowser(fromUtf8(url));
}

// The bar is not counted: addRef and release return fixed numbers and destroy nothing. Its owner
// must therefore keep it alive as long as a group window has it as its task.
int qzBrowserControlBtOption::addRef()
{
    return 2;
}

int qzBrowserControlBtOption::release()
{
    return 1;
}

// For copying and moving, the group the widgets come from is no target. In the other modes nothing
// is excluded.
void qzBrowserControlBtOption::getExcludedGroups(std::vector<qzIGroup*>& out)
{
    if (m_mode != ESGM_COPY && m_mode != ESGM_MOVE)
        return;
    if (qzINavMenuItem* item = getActiveMenuItem())
        if (qzIGroup* group = item->getGroup())
            out.push_back(group);
}

void qzBrowserControlBtOption::onGroupsSelected(const std::vector<qzIGroup*>& groups)
{
    // However the change ends, the task ends with it: the main window is usable again.
    struct TaskEnd
    {
        qzBrowserControlBtOption& bar;
        ~TaskEnd() { bar.onCancelled(); }
    } end{*this};
    if (groups.empty())
        return;
    HeldViews selected;
    collectSelectedViews(selected.views);
    std::vector<qzWidget*> widgets;
    // A missing view gives a null entry, which addWidgetsToGroup skips.
    for (qzIView* view : selected.views)
        widgets.push_back(view ? view->getWidget() : nullptr);
    DatabaseScope transaction(true);
    for (qzIGroup* group : groups)
        addWidgetsToGroup(group, widgets, -1, false);
    // A move is an add to each chosen group followed by removal from the source. Both share one
    // transaction, so an exception during the removal also rolls back the additions.
    if (m_mode == ESGM_MOVE)
        removeViewsFromItem(getActiveMenuItem(), selected.views, false);
}

// Serves as the common end of the task, after a choice and after a failed opening as well as after
// a cancel.
void qzBrowserControlBtOption::onCancelled()
{
    m_mode = ESGM_NONE;
    if (m_parent)
        m_parent->Enable(true);
}
