/*
 * Keeps the group rows and one toolbar row in the same list and passes pages between the browser
 * and the active row. Activation arrives as a list event: onItemActivated places the toolbar,
 * sends the old row's pages back to it, lets the new row fill the browser and finally runs the
 * cleaner. The toolbar takes up an index of its own, so m_toolbarRow is kept in step with inserts,
 * removals and moves, and itemAt answers null for that row. An index taken before such a change
 * may be stale after it, so the code holds item pointers and looks rows up again.
 */
#include "manager/gallery/qzMWCategorySelectionList.h"
#include "manager/data/ManagerLog.h"
#include "manager/gallery/model/GalleryApp.h"
#include "manager/gallery/model/qzIBrowserControlBtOption.h"
#include "manager/gallery/model/qzIManagerBrowser.h"
#include "manager/gallery/model/qzINavMenuItem.h"
#include "manager/gallery/qzManagerCaption.h"
#include "manager/gallery/qzManagerWindow.h"
#include "manager/gallery/model/qzPageSet.h"
#include "manager/data/Utf8Text.h"
#include "manager/gallery/qzNavMenuToolbar.h"
#include "share/qzIGroup.h"
#include "toolkit/qzListEvent.h"
#include <wx/msw/wrapwin.h>

namespace {

std::string nameOf(qzINavMenuItem* item)
{
    // A null item or a row without a group gives an empty name, so callers need no check of their
    // own.
    qzIGroup* group = item ? item->getGroup() : nullptr;
    return group ? group->getName().str() : std::string();
}

}  // namespace

qzMWCategorySelectionList::qzMWCategorySelectionList(qzITransObject* parentObject, bool transparent,
                                                     wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                     const wxSize& size, long style, const wxString& name,
                                                     int features)
    : qzCategorySelectionList(parentObject, transparent, parent, id, pos, size, style, name, features)
{
    // Alpha 102 of 255 makes the black background 40 percent opaque.
    setBackgroundBrush(wxBrush(wxColour(0, 0, 0, 102)));
    setBorderPen(wxPen(wxColour(255, 255, 255, 255), 1, wxPENSTYLE_SOLID));
    Bind(qzEVT_LIST_ITEM_ACTIVATED, &qzMWCategorySelectionList::onItemActivated, this);
}

qzMWCategorySelectionList::~qzMWCategorySelectionList() = default;

void qzMWCategorySelectionList::setBrowser(qzIManagerBrowser* browser)
{
    m_browser = browser;
}

qzIManagerBrowser* qzMWCategorySelectionList::getBrowser()
{
    return m_browser;
}

void qzMWCategorySelectionList::setCleanupLevel(int level)
{
    m_cleaner.setLevel(level);
}

int qzMWCategorySelectionList::insertItem(qzINavMenuItem* item, int row, bool delayPaint)
{
    if (!item)
        return NoRow;
    // With the toolbar at row 3, an insert at 1 pushes it to 4, while an insert at 3 goes in at 4
    // and leaves it where it is. Row -1 appends below the toolbar and shifts nothing.
    if (row != -1 && m_toolbarRow >= 0) {
        // Nothing goes in at the toolbar's own place.
        if (row == m_toolbarRow)
            row = m_toolbarRow + 1;
        else if (row < m_toolbarRow)
            ++m_toolbarRow;
    }
    if (wxWindow* window = item->getWindow())
        window->SetSize(wxSize(getInnerList()->GetClientSize().x, window->GetSize().y));
    const int inserted = qzCategorySelectionList::insertItem(item, row, delayPaint);
    tellToolbar();
    return inserted;
}

// itemAt answers null for the toolbar, so the search steps over it in both directions.
int qzMWCategorySelectionList::neighbourOf(int row)
{
    for (int above = row - 1; above >= 0; --above)
        if (itemAt(above))
            return above;
    for (int below = row + 1; below < count(); ++below)
        if (itemAt(below))
            return below;
    return -1;
}

// The removed row passes to the caller, who can insert it again as moveItem does; null means that
// no row was taken out.
qzINavMenuItem* qzMWCategorySelectionList::removeItem(int row, bool delayPaint)
{
    if (row == -1)
        row = count() - 1;
    if (row == m_toolbarRow) {
        QZ_MANAGER_LOG("You can not try to delete the toolbar.");
        return nullptr;
    }
    qzINavMenuItem* item = itemAt(row);
    if (!item)
        return nullptr;
    if (item == m_active) {
        // The active row's pages stand in the browser: another row takes its place first, or none is active.
        const int neighbour = neighbourOf(row);
        if (neighbour >= 0)
            activateItem(neighbour, true);
        if (m_active == item)
            deactivateActiveItem();
        // Activating the neighbour can move the toolbar across this row and so change its index.
        row = indexOf(item);
        if (row < 0)
            return nullptr;
    }
    qzCategorySelectionList::removeItem(row, 1, delayPaint);
    // Removing row 1 with the toolbar at 3 leaves the toolbar at 2.
    if (m_toolbarRow > row)
        --m_toolbarRow;
    tellToolbar();
    return item;
}

bool qzMWCategorySelectionList::takeItems(std::vector<qzINavMenuItem*>& out)
{
    // Comes first so that the active row gets its pages back from the browser before it leaves the
    // list.
    deactivateActiveItem();
    qzLayoutElementVector rows;
    const bool taken = qzCategorySelectionList::takeItems(rows);
    for (qzILayoutElement* element : rows) {
        qzILayoutListItem* row = dynamic_cast<qzILayoutListItem*>(element);
        if (!row)
            continue;
        // The toolbar is hidden along with the rows but not handed out; m_toolbar stays, and
        // placeToolbar inserts it again at the next activation.
        if (row->getWindow())
            row->getWindow()->Hide();
        if (qzINavMenuItem* item = dynamic_cast<qzINavMenuItem*>(row))
            out.push_back(item);
    }
    m_toolbarRow = NoRow;
    return taken;
}

qzINavMenuItem* qzMWCategorySelectionList::itemAt(int row)
{
    if (row < 0 || row >= count() || row == m_toolbarRow)
        return nullptr;
    return dynamic_cast<qzINavMenuItem*>(getItem(row));
}

int qzMWCategorySelectionList::count()
{
    return getItemCount();
}

qzITransObject* qzMWCategorySelectionList::getListTransObject()
{
    return getInnerTransObject();
}

wxWindow* qzMWCategorySelectionList::getListWindow()
{
    return getInnerList();
}

// With no active row the answer is NoRow, which is -2, and not the -1 that indexOf gives.
int qzMWCategorySelectionList::getActiveIndex()
{
    const int row = m_active ? indexOf(m_active) : -1;
    return row < 0 ? NoRow : row;
}

void qzMWCategorySelectionList::activateItem(int row, bool immediate)
{
    notifyItemEvent(row, immediate);
}

// Removal and insertion shift indexes, so each position is looked up just before it is used. With
// after at row 2 the item goes in at 3, or at 4 if the toolbar stands at 3. The moved row is then
// activated.
bool qzMWCategorySelectionList::moveItem(qzINavMenuItem* item, qzINavMenuItem* after)
{
    if (item == after)
        return indexOf(item) >= 0;
    // Both are looked for first: a row taken out with nowhere to go would be lost.
    if (indexOf(item) < 0 || indexOf(after) < 0)
        return false;
    if (!removeItem(indexOf(item), true))
        return false;
    const int row = insertItem(item, indexOf(after) + 1, true);
    activateItem(row, true);
    return true;
}

int qzMWCategorySelectionList::indexOf(qzINavMenuItem* item)
{
    // Only the address counts: the pointer may come from a drag record and must not be called into.
    const int row = item ? qzCategorySelectionList::indexOf(static_cast<qzILayoutListItem*>(item)) : -1;
    return row < 0 ? -1 : row;
}

// The toolbar belongs in front of the next user group below the given row, or at the end of the
// list. With rows A, B and user group U, activating A gives 2 and activating U gives 3. The result
// still counts the toolbar at its present place; placeToolbar corrects for that.
int qzMWCategorySelectionList::toolbarTarget(int row)
{
    if (!itemAt(row))
        return count();
    for (int next = row + 1; next < count(); ++next) {
        if (next == m_toolbarRow)
            continue;
        qzINavMenuItem* item = itemAt(next);
        qzIGroup* group = item ? item->getGroup() : nullptr;
        if (group && group->isUserGroup())
            return next;
    }
    return count();
}

void qzMWCategorySelectionList::placeToolbar(int row)
{
    // Made at the first activation and reused afterwards, also after takeItems has emptied the
    // list.
    if (!m_toolbar) {
        m_toolbar = new qzNavMenuToolbar(getListTransObject(), true, getListWindow(), wxID_ANY, wxDefaultPosition,
                                         wxSize(149, 19), 0, wxPanelNameStr,
                                         ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
        m_toolbar->setNavMenu(this);
    }
    qzINavMenuItem* activated = itemAt(row);
    wxWindow* window = m_toolbar;
    if (!window->IsShown())
        window->Show();
    int target = toolbarTarget(row);
    if (m_toolbarRow < 0) {
        // Calls the base class directly, because the toolbar is no group row and the menu's own
        // insertItem would treat it as one.
        m_toolbarRow = qzCategorySelectionList::insertItem(m_toolbar, target, true);
    } else {
        // The rows below the toolbar move up once it leaves its row.
        if (m_toolbarRow < target)
            --target;
        // In the list A, B, toolbar, U the toolbar is at 2. Activating A gives target 3, corrected
        // to 2, and nothing moves; activating U gives 4, corrected to 3, and the toolbar goes
        // below U.
        if (target != m_toolbarRow)
            qzCategorySelectionList::moveItem(m_toolbarRow, target, true);
        m_toolbarRow = target;
    }
    m_toolbar->setItem(activated, m_toolbarRow);
    // No scrolling is needed while the toolbar's bottom edge lies within the list's client height.
    if (window->IsShownOnScreen() &&
        window->GetPosition().y + window->GetSize().y <= getInnerList()->GetClientSize().y)
        return;
    scrollToItem(m_toolbarRow, true);
}

// Called after inserts, removals and activation, since each can change the item or the row that
// the toolbar was last told.
void qzMWCategorySelectionList::tellToolbar()
{
    if (m_toolbar && m_toolbarRow >= 0)
        m_toolbar->setItem(m_active, m_toolbarRow);
}

void qzMWCategorySelectionList::deactivateActiveItem()
{
    _qzPageSet pages;
    int pageIndex = 0;
    if (m_browser) {
        // Read before takePages, which resets the scroll position.
        pageIndex = m_browser->getCurrentPage();
        m_browser->takePages(pages);
        for (qzILayoutListItem* page : pages.pages) {
            if (!page)
                continue;
            if (page->getWindow())
                page->getWindow()->Hide();
            // Ends painting into the page's own buffer while the page is out of the browser; the
            // browser sets that up again when the page is added.
            if (page->getTransObject())
                page->getTransObject()->setBufferPaintingMode(ETBPM_PARENT_BUFFER, nullptr);
        }
    }
    if (!m_active)
        return;
    QZ_MANAGER_LOG("Inactive menu item " + nameOf(m_active));
    qzINavMenuItem* leaving = m_active;
    // Cleared before the row is called, so menu code reached from the two calls below finds no
    // active row.
    m_active = nullptr;
    leaving->setSelected(false);
    // The row gets its pages back together with the index of the page that was current.
    leaving->onToggledOff(m_browser, &pages, pageIndex);
}

void qzMWCategorySelectionList::onItemActivated(qzListEvent& event)
{
    const int row = event.getIndex();
    // Looked up before placeToolbar, which may shift rows; from then on only the pointer is used,
    // not the index.
    qzINavMenuItem* item = itemAt(row);
    placeToolbar(row);
    // Runs even if the same row is activated again: its pages go back to it before it is toggled
    // on once more.
    deactivateActiveItem();
    if (item) {
        QZ_MANAGER_LOG("Activate menu item: " + nameOf(item));
        if (m_browser) {
            m_browser->setPageLayout(item->getPageLayout());
            item->onToggledOn(m_browser);
            // A search stays in force when the group changes. Pages added meanwhile wait in the
            // browser's saved set, so the match must be applied again after onToggledOn to show
            // them filtered.
            if (m_browser->hasMatch())
                m_browser->reapplyMatch();
        }
        qzManagerWindow* window = galleryMainWindow();
        qzIGroup* group = item->getGroup();
        if (window && window->getCaption())
            window->getCaption()->setGroupName(fromUtf8(nameOf(item)));
        if (window && window->getActionBar() && group)
            window->getActionBar()->showButtons(group->getOperationMask());
        m_active = item;
        item->setSelected(true);
        tellToolbar();
    }
    // Comes last, when m_active already names the new row, and also runs if the event's row held
    // no group.
    m_cleaner.cleanup(*this, GetTickCount());
}
