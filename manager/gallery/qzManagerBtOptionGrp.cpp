/*
 * Builds the toggle button and turns its click into a filled navigation menu with one row
 * activated. The constructor loads the shared font and bitmaps once, sets up the button and posts
 * a click to it, which is handled later from the event queue; setNavMenu has to be called before
 * then for the menu to be filled. The handler sets the caption's section, adds a row for each
 * library group and then activates a fixed row.
 */
#include "manager/gallery/qzManagerBtOptionGrp.h"
#include "manager/data/ManagerLog.h"
#include "manager/gallery/model/GalleryApp.h"
#include "share/qzLibrary.h"
#include "manager/gallery/model/qzINavMenu.h"
#include "manager/gallery/model/qzINavMenuItem.h"
#include "manager/gallery/qzManagerCaption.h"
#include "manager/gallery/qzManagerWindow.h"
#include "manager/gallery/qzDnDGroupDropTarget.h"
#include "manager/gallery/qzNavMenuItem.h"
#include "manager/gallery/qzRecommandMenuItem.h"
#include "manager/gallery/qzSearchMenuItem.h"
#include "share/qzIGroup.h"
#include "toolkit/qzBitmapToggleButton.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzSkinImage.h"
#include "toolkit/qzToggleBGNotControl.h"
#include <wx/image.h>
#include <cstring>
#include <vector>

const wxString qzManagerBtOptionGrp::SectionName = wxString::FromUTF8("widget管理");

namespace {

struct OptionSkins
{
    wxFont font;
    wxBitmap pressed, hover;
};

OptionSkins& skins()
{
    // Never destroyed: static destructors run after wx has shut down its GDI objects.
    static OptionSkins* loaded = new OptionSkins;
    return *loaded;
}

// A new wxImage has no alpha channel, so InitAlpha must come before the alpha bytes are written. A
// face of 124 by 25 clears 3100 bytes, one per pixel, and depth 32 keeps the transparency in the
// bitmap.
wxBitmap clearFace(const wxSize& size)
{
    wxImage blank(size);
    blank.InitAlpha();
    memset(blank.GetAlpha(), 0, static_cast<size_t>(size.x) * size.y);
    return wxBitmap(blank, 32);
}

// Fits a row class that has this five-argument constructor; the row has no group until setGroup is
// called.
template <class Row> qzNavMenuItem* newRow(qzINavMenu& menu)
{
    return new Row(menu.getListTransObject(), true, menu.getListWindow(), wxID_ANY, wxNullBitmap);
}

}  // namespace

// Called from the constructor and not at program start, because fonts and bitmaps need a running
// wx. The flag lets later instances share what the first one loaded.
void qzManagerBtOptionGrp::initSkin()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    OptionSkins& s = skins();
    s.font = getDefaultFont();
    s.font.SetPointSize(10);
    s.pressed = loadSkinImage(wxT("btnDown.png"), wxBITMAP_TYPE_PNG);
    s.hover = loadSkinImage(wxT("btnOver.png"), wxBITMAP_TYPE_PNG);
}

qzManagerBtOptionGrp::qzManagerBtOptionGrp(qzITransObject* parentObject, wxWindow* parent, wxSizer* sizer)
    : m_toggle(new qzToggleBGNotControl(sizer))
{
    initSkin();
    const OptionSkins& s = skins();
    m_button = new qzBitmapToggleButton(parentObject, true, parent, ButtonId, wxNullBitmap, wxPoint(175, 2),
                                        wxSize(124, 25), wxBU_AUTODRAW);
    // The first bitmap a button gets stands for every state: an empty face goes first.
    m_button->SetBitmap(clearFace(wxSize(124, 25)));
    m_button->SetBitmapPressed(s.pressed);
    m_button->SetBitmapCurrent(s.hover);
    m_button->setLabelText(SectionName);
    m_button->setTextColour(wxColour(255, 255, 255));
    m_button->setTextFont(s.font);
    m_button->setTextAlignment(QZ_ALIGN_CENTRE);
    m_button->setTextMargins(qzMargins(0, 0, 0, 0));
    // The destructor has to unbind with the same event, method, object and id, or this entry would
    // not be found.
    m_button->Bind(wxEVT_BUTTON, &qzManagerBtOptionGrp::onWidgetManagementClicked, this, ButtonId);
    m_toggle->addButton(m_button);
    // Handled once the main window is built: the menu and the browser are set by then.
    wxCommandEvent click(wxEVT_BUTTON, ButtonId);
    click.SetEventObject(m_button);
    // The queue keeps its own copy of the event, so the local one may go out of scope.
    m_button->GetEventHandler()->AddPendingEvent(click);
}

// The button is a child of the parent window and is not freed here. It must still exist at this
// point, since m_button is tested only for null.
qzManagerBtOptionGrp::~qzManagerBtOptionGrp()
{
    if (m_button)
        m_button->Unbind(wxEVT_BUTTON, &qzManagerBtOptionGrp::onWidgetManagementClicked, this, ButtonId);
}

void qzManagerBtOptionGrp::onWidgetManagementClicked(wxCommandEvent& event)
{
    // Lets other handlers of the button see the click as well.
    event.Skip();
    m_button->setTextMargins(qzMargins(0, 3, 0, 0));
    if (qzManagerWindow* window = galleryMainWindow())
        if (qzManagerCaption* caption = window->getCaption())
            caption->setSectionName(SectionName);
    // Without a menu only the button's margins and the caption change.
    if (!m_menu)
        return;
    fillMenu();
    // The index counts from zero and refers to rows that fillMenu adds, so the activation has to
    // come second.
    m_menu->activateItem(FirstActiveRow, false);
}

void qzManagerBtOptionGrp::fillMenu()
{
    qzLibrary* library = galleryLibrary();
    if (!library)
        return;
    // These two groups are needed only for their addresses, which are compared with the groups in
    // the list to choose the row class.
    AutoCleanComInterface<qzIGroup> recommended(library->getSystemWidgetGroup(ESWGT_RECOMMENDED));
    AutoCleanComInterface<qzIGroup> tags(library->getSystemWidgetGroup(ESWGT_TAGS));
    std::vector<qzIGroup*> groups;
    // A negative count would become a huge size_t in reserve, so it is raised to 0.
    groups.reserve(static_cast<size_t>(std::max(library->getWidgetGroupSize(true), 0)));
    library->getAllWidgetGrps(groups, true);
    for (qzIGroup* group : groups) {
        // Decides with the database id about the drop target below: a plain group with id 7 gets
        // one, a plain group with id 0 does not, and the recommended and tags groups get none
        // whatever their ids.
        const bool plain = group != recommended.get() && group != tags.get();
        qzNavMenuItem* row = group == recommended.get() ? newRow<qzRecommandMenuItem>(*m_menu)
                             : group == tags.get()      ? newRow<qzSearchMenuItem>(*m_menu)
                                                        : newRow<qzNavMenuItem>(*m_menu);
        row->setGroup(group);
        // Row -1 appends, so the menu keeps the order in which the library lists the groups.
        m_menu->insertItem(row, -1, true);
        // Only stored groups take groups dropped on them.
        if (plain && group->getDatabaseID() > 0)
            row->SetDropTarget(new qzDnDGroupDropTarget(m_menu, row));
    }
}
