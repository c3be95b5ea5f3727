#pragma once
// The parts of the gallery that the main window, its navigation menu and its browser make without
// defining them: the group rows and their drop targets, the menu toolbar, the action bar and the name
// match. A part whose maker is empty is left out; tests put small fakes in their place.
#include <functional>
#include <wx/gdicmn.h>
#include <wx/string.h>

class qzIBrowserControlBtOption;
class qzIGroup;
class qzILayoutListItem;
class qzINavMenu;
class qzINavMenuItem;
class qzIPageItemMatch;
class qzManagerWindow;
class qzMWCategorySelectionList;
class wxDropTarget;

enum EnumGroupRowKind
{
    EGRK_PLAIN,
    EGRK_RECOMMEND,
    EGRK_SEARCH
};

struct qzGalleryParts
{
    // A row for the group, made in the menu's list window; it takes over the caller's reference.
    std::function<qzINavMenuItem*(qzINavMenu& menu, qzIGroup* group, EnumGroupRowKind kind)> newGroupRow;
    // The drop target of a row that takes dropped groups; the row's window owns it.
    std::function<wxDropTarget*(qzINavMenu* menu, qzINavMenuItem* item)> newGroupDropTarget;
    // The menu toolbar, made hidden in the menu's list window.
    std::function<qzILayoutListItem*(qzMWCategorySelectionList& menu)> newMenuToolbar;
    // Tells the toolbar which row its buttons act on, and its own row.
    std::function<void(qzILayoutListItem* toolbar, qzINavMenuItem* item, int row)> setToolbarItem;
    // The action bar, owned by the window; anchor is the top-right corner of its row.
    std::function<qzIBrowserControlBtOption*(qzManagerWindow& window, const wxPoint& anchor, const wxSize& size)>
        newActionBar;
    // A match keeping the tiles whose widget name holds the text; its one reference is the caller's.
    std::function<qzIPageItemMatch*(const wxString& text)> newNameMatch;

    // The parts the windows use: the program's own, unless a test put others in.
    static qzGalleryParts& current();
};

// The program's own parts.
qzGalleryParts programGalleryParts();
