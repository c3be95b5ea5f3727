/*
 * Runs the add, delete, rename and drag actions for one row of the gallery's navigation menu.
 * setNavMenu and setItem supply what the handlers work on: the menu, the target item and the
 * toolbar's own row; a handler does nothing while the pointer it needs is null. Adding works from
 * the toolbar's row downwards, deleting takes the row directly above it, and renaming and dragging
 * go straight to the stored item. Adding and deleting change the library's group first and the
 * menu's rows after it.
 */
#include "manager/gallery/qzNavMenuToolbar.h"
#include "manager/gallery/model/GalleryApp.h"
#include "share/qzLibrary.h"
#include "manager/gallery/model/NewGroupPlacement.h"
#include "manager/gallery/qzDnDGroupDropTarget.h"
#include "manager/gallery/qzGroupDataSource.h"
#include "manager/gallery/model/qzINavMenu.h"
#include "manager/gallery/model/qzINavMenuItem.h"
#include "manager/gallery/qzNavMenuItem.h"
#include "manager/data/Utf8Text.h"
#include "share/CErrLog.h"
#include "share/qzIGroup.h"
#include "toolkit/qzBitmapButton.h"
#include "toolkit/qzSkinImage.h"
#include <wx/dnd.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

namespace {

// The values index the rows of buttonFaces, so they must keep the order of the names in loadSkins;
// another kind also needs the array sizes and the loop there raised.
enum ButtonKind
{
    AddButton,
    DeleteButton,
    RenameButton
};

// The buttons start at x 10, 29 and 48, a step of 19: 13 pixels of button and 6 of gap.
const wxSize ButtonSize(13, 13);

// Three faces per button, loaded by the first toolbar and kept for the process.
const wxBitmap (*buttonFaces)[3] = nullptr;

// A cursor resource of the program; without it the system's own drag cursor shows.
wxCursor dragCursor(const wxString& name)
{
    // Silences the wxWidgets message about a missing cursor resource until the function returns.
    wxLogNull quiet;
    return wxCursor(name, wxBITMAP_TYPE_CUR_RESOURCE);
}

// GetRect is in the parent's coordinates, so the parent repaints just the area where the button
// has appeared or vanished.
void refreshArea(wxWindow* button)
{
    if (wxWindow* parent = button->GetParent())
        parent->RefreshRect(button->GetRect());
}

}  // namespace

qzNavMenuToolbar::qzNavMenuToolbar(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                                   const wxPoint& pos, const wxSize& size, long style, const wxString& name,
                                   int features)
    : qzTransPanel(parentObject, transparent, parent, id, pos, size, style, name, features)
{
    // Must come before the first makeButton, which reads buttonFaces without a null test.
    loadSkins();
    setBackgroundBrush(wxBrush(wxColour(102, 102, 102, 76)));
    setBorderPen(*wxTRANSPARENT_PEN);
    m_addButton = makeButton(AddButton, wxPoint(10, 2), &qzNavMenuToolbar::onAddGroup);
    m_deleteButton = makeButton(DeleteButton, wxPoint(29, 2), &qzNavMenuToolbar::onDeleteGroup);
    m_renameButton = makeButton(RenameButton, wxPoint(48, 2), &qzNavMenuToolbar::onRenameGroup);
    Bind(wxEVT_MOTION, &qzNavMenuToolbar::onDragGroup, this);
}

qzNavMenuToolbar::~qzNavMenuToolbar()
{
}

void qzNavMenuToolbar::loadSkins()
{
    if (buttonFaces)
        return;
    const wxString names[3] = {wxT("btnAddFolder"), wxT("btnDeleteFolder"), wxT("btnEditFolder")};
    wxBitmap(*faces)[3] = new wxBitmap[3][3];
    for (int kind = 0; kind < 3; ++kind) {
        // The second index is the state: 0 normal, 1 hover, 2 pressed, as makeButton expects.
        faces[kind][0] = loadSkinImage(names[kind] + wxT(".png"), wxBITMAP_TYPE_PNG);
        faces[kind][1] = loadSkinImage(names[kind] + wxT("_hover.png"), wxBITMAP_TYPE_PNG);
        faces[kind][2] = loadSkinImage(names[kind] + wxT("_down.png"), wxBITMAP_TYPE_PNG);
    }
    // Set last, so a non-null buttonFaces means that all nine pictures have been through loading.
    buttonFaces = faces;
}

qzBitmapButton* qzNavMenuToolbar::makeButton(int kind, const wxPoint& position,
                                             void (qzNavMenuToolbar::*onClick)(wxCommandEvent&))
{
    qzBitmapButton* button = new qzBitmapButton(this, true, this, wxID_ANY, buttonFaces[kind][0], position, ButtonSize,
                                                0, wxDefaultValidator, wxT("qzBitmapButton"));
    button->SetBitmapCurrent(buttonFaces[kind][1]);
    button->SetBitmapPressed(buttonFaces[kind][2]);
    button->Bind(wxEVT_BUTTON, onClick, this);
    button->SetCursor(wxCursor(wxCURSOR_HAND));
    return button;
}

void qzNavMenuToolbar::setNavMenu(qzINavMenu* menu)
{
    m_menu = menu;
}

void qzNavMenuToolbar::setItem(qzINavMenuItem* item, int row)
{
    m_item = item;
    m_row = row;
    qzIGroup* group = item ? item->getGroup() : nullptr;
    // Item and row are stored by now even without a group; only the buttons and the cursor keep
    // their former state.
    if (!group)
        return;
    const bool deletable = group->isDeletable();
    m_deleteButton->Enable(deletable);
    m_deleteButton->Show(deletable);
    refreshArea(m_deleteButton);
    const bool readOnly = group->isReadOnly();
    m_renameButton->Enable(!readOnly);
    m_renameButton->Show(!readOnly);
    refreshArea(m_renameButton);
    // The north-south cursor tells that the group can be dragged up or down.
    SetCursor(wxCursor(readOnly ? wxCURSOR_ARROW : wxCURSOR_SIZENS));
}

std::vector<wxString> qzNavMenuToolbar::namesInMenu()
{
    std::vector<wxString> names;
    for (int row = 0; m_menu && row < m_menu->count(); ++row)
        if (qzINavMenuItem* item = m_menu->itemAt(row))
            if (qzIGroup* group = item->getGroup())
                names.push_back(fromUtf8(group->getName()));
    return names;
}

std::vector<qzIGroup*> qzNavMenuToolbar::groupsBelow()
{
    std::vector<qzIGroup*> groups;
    // The row is -2 until setItem is called, and max turns that into 0. With the toolbar at row 3
    // of 6, the groups of rows 3, 4 and 5 are collected.
    for (int row = std::max(m_row, 0); m_menu && row < m_menu->count(); ++row)
        if (qzINavMenuItem* item = m_menu->itemAt(row))
            if (qzIGroup* group = item->getGroup())
                groups.push_back(group);
    return groups;
}

void qzNavMenuToolbar::onAddGroup(wxCommandEvent&)
{
    GalleryApp* app = galleryApp();
    if (!m_menu || !app)
        return;
    qzLibrary& library = app->getLibrary();
    library.beginDatabase();
    AutoCleanComInterface<qzIGroup> group(library.createNewWidgetGroup());
    if (!group) {
        // The early return has to close the database step opened above, just as the normal path
        // does.
        library.commitDatabase();
        CErrLog::Write("A new group could not be created");
        return;
    }
    // Name and place are set before the commit, so they belong to the same database step as the
    // creation.
    group->setName(NewGroupPlacement::nextName(m_nameCounter, namesInMenu()).utf8_str());
    NewGroupPlacement::placeBefore(group.get(), groupsBelow());
    library.commitDatabase();

    qzNavMenuItem* item = new qzNavMenuItem(m_menu->getListTransObject(), true, m_menu->getListWindow(), wxID_ANY,
                                            wxNullBitmap, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                            wxT("qzNavMenuItem"));
    // A copy of the holder is detached for the item, so that group still has its own reference to
    // hand to onGroupAdded below.
    item->setGroup(AutoCleanComInterface<qzIGroup>(group).detach());
    item->SetDropTarget(new qzDnDGroupDropTarget(m_menu, item));
    // The toolbar keeps its place and the new row goes directly under it: toolbar at row 3, new
    // group at row 4.
    const int newRow = m_row + 1;
    m_menu->insertItem(item, newRow, true);
    m_menu->activateItem(newRow, true);
    app->onGroupAdded(group.detach());
    item->beginRename();
}

void qzNavMenuToolbar::onDeleteGroup(wxCommandEvent&)
{
    // The group's row is the one above the toolbar, so row 0 has nothing to delete, and neither
    // has the initial -2. A toolbar at row 3 deletes row 2.
    if (!m_menu || m_row <= 0)
        return;
    const int itemRow = m_row - 1;
    qzINavMenuItem* item = m_menu->itemAt(itemRow);
    qzIGroup* group = item ? item->getGroup() : nullptr;
    if (!group)
        return;
    // Only a group that still holds widgets needs the user's consent; an empty one goes without a
    // question.
    if (group->getViewCount() > 0) {
        wxMessageDialog question(nullptr, wxString(L"你所要删除的分类里面还有widgets,你确定要删除马？"),
                                 wxString(L"删除分类提示"), wxYES_NO);
        if (question.ShowModal() != wxID_YES)
            return;
    }
    // Keeps the group alive through remove, because its pointer is used again for onGroupRemoved.
    AutoCleanComInterface<qzIGroup> held(group, true);
    if (!group->remove(true)) {
        // The group is still there: its row stays and nobody hears of a deletion.
        CErrLog::Write("A group could not be deleted");
        return;
    }
    if (GalleryApp* app = galleryApp())
        app->onGroupRemoved(AutoCleanComInterface<qzIGroup>(group, true).detach());
    // The item leaves the menu first and is destroyed after that, so the menu does not hold a row
    // whose window is gone.
    if (qzINavMenuItem* removed = m_menu->removeItem(itemRow, false))
        removed->destroyItem();
}

void qzNavMenuToolbar::onRenameGroup(wxCommandEvent&)
{
    if (m_item)
        m_item->beginRename();
}

void qzNavMenuToolbar::onDragGroup(wxMouseEvent& event)
{
    if (!event.Dragging() || !m_item)
        return;
    m_item->setDragging(true);
    {
        // The inner block ends the data and the drop source before the item's dragging state is
        // cleared. DoDragDrop returns only when the drag is over, so the state lasts for the whole
        // drag.
        qzGroupDataSource data;
        data.setMenuItem(m_item);
        AutoCleanComInterface<qzIGroup> group;
        m_item->getGroup(group);
        data.setGroup(group.detach());
        wxDropSource source(data, this, dragCursor(wxT("dnd_copy")), dragCursor(wxT("dnd_move")),
                            dragCursor(wxT("dnd_none")));
        source.DoDragDrop(wxDrag_DefaultMove);
    }
    m_item->setDragging(false);
}

wxPoint qzNavMenuToolbar::getPosition()
{
    return GetPosition();
}

wxSize qzNavMenuToolbar::getSize()
{
    return GetSize();
}

bool qzNavMenuToolbar::moveTo(const wxPoint& position, HDWP)
{
    const wxSize size = GetSize();
    // The final FALSE moves the window without repainting it, which leaves the redraw to the
    // caller. The batch handle is not used: the move takes effect at once.
    MoveWindow(GetHWND(), position.x, position.y, size.x, size.y, FALSE);
    return true;
}

qzITransObject* qzNavMenuToolbar::getTransObject()
{
    return this;
}

void qzNavMenuToolbar::enableItem(bool)
{
}

void qzNavMenuToolbar::destroyItem()
{
    Destroy();
}
