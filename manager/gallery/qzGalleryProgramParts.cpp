// The program's own gallery parts.
#include "manager/gallery/qzBrowserControlBtOption.h"
#include "manager/gallery/qzDnDGroupDropTarget.h"
#include "manager/gallery/qzGalleryParts.h"
#include "manager/gallery/qzManagerWindow.h"
#include "manager/gallery/qzMWCategorySelectionList.h"
#include "manager/gallery/qzNavMenuToolbar.h"
#include "manager/gallery/qzNavMenuItem.h"
#include "manager/gallery/model/qzPageItemMatchAnyStr.h"
#include "manager/gallery/qzRecommandMenuItem.h"
#include "manager/gallery/qzSearchMenuItem.h"
#include "manager/gallery/model/qzINavMenu.h"

namespace {

// The row is created inside the menu's list window and comes back without a group; the caller has
// to set one.
template <class Row> qzNavMenuItem* newRow(qzINavMenu& menu)
{
    return new Row(menu.getListTransObject(), true, menu.getListWindow(), wxID_ANY, wxNullBitmap);
}

// The group is set before the row is returned, so the caller can insert the row at once.
qzINavMenuItem* newGroupRow(qzINavMenu& menu, qzIGroup* group, EnumGroupRowKind kind)
{
    // A kind other than recommend and search falls through to the plain row.
    qzNavMenuItem* row = kind == EGRK_RECOMMEND ? newRow<qzRecommandMenuItem>(menu)
                         : kind == EGRK_SEARCH  ? newRow<qzSearchMenuItem>(menu)
                                                : newRow<qzNavMenuItem>(menu);
    row->setGroup(group);
    return row;
}

// Gives back a hidden toolbar that knows its menu but has no item yet: setToolbarItem supplies the
// item and its row, and the code that places the toolbar has to show it.
qzILayoutListItem* newMenuToolbar(qzMWCategorySelectionList& menu)
{
    qzNavMenuToolbar* toolbar = new qzNavMenuToolbar(menu.getListTransObject(), true, menu.getListWindow(), wxID_ANY,
                                                     wxDefaultPosition, wxSize(149, 19), 0, wxPanelNameStr,
                                                     ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
    toolbar->setNavMenu(&menu);
    toolbar->Hide();
    return toolbar;
}

void setToolbarItem(qzILayoutListItem* toolbar, qzINavMenuItem* item, int row)
{
    // For null or an item of another class the cast yields null and the call does nothing.
    if (qzNavMenuToolbar* bar = dynamic_cast<qzNavMenuToolbar*>(toolbar))
        bar->setItem(item, row);
}

}  // namespace

// Offers the gallery's concrete classes as functions behind interface types, so that users of the
// table need not name those classes. Nothing is built here; an entry makes a new object when it is
// called, except setToolbarItem, which changes an existing toolbar.
qzGalleryParts programGalleryParts()
{
    qzGalleryParts parts;
    parts.newGroupRow = newGroupRow;
    parts.newGroupDropTarget = [](qzINavMenu* menu, qzINavMenuItem* item) -> wxDropTarget* {
        return new qzDnDGroupDropTarget(menu, item);
    };
    parts.newMenuToolbar = newMenuToolbar;
    parts.setToolbarItem = setToolbarItem;
    parts.newActionBar = [](qzManagerWindow& window, const wxPoint& anchor,
                            const wxSize& size) -> qzIBrowserControlBtOption* {
        return new qzBrowserControlBtOption(&window, &window, anchor, size);
    };
    parts.newNameMatch = [](const wxString& text) -> qzIPageItemMatch* { return new qzPageItemMatchAnyStr(text); };
    return parts;
}
