/*
 * Shows the popup in which the user ticks groups for an add, copy or move task, and gives the task
 * the answer. The constructor builds the controls and registers the popup with the application,
 * then setTask fills the list with the groups the task allows. Confirming, closing and destruction
 * all end in answer, which lets just the first of them through. While the popup is open, groups
 * added, removed or renamed are passed on to the list. If the main window goes first, the task is
 * dropped without an answer.
 */
#include "manager/dialogs/qzAddToFolderWindow.h"
#include "manager/gallery/model/GalleryApp.h"
#include "share/qzLibrary.h"
#include "manager/dialogs/qzAWWCategorySelectionList.h"
#include "manager/dialogs/qzCategoryItem.h"
#include "share/qzIGroup.h"
#include "toolkit/qzBitmapButton.h"
#include "toolkit/qzBitmapLabelButton.h"
#include "toolkit/qzPaintActionEvent.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzSkinImage.h"
#include "toolkit/qzStaticBitmap.h"
#include <wx/icon.h>
#include <wx/log.h>
#include <algorithm>
#include <memory>

namespace {

const wxSize WindowSize(306, 356);
const wxSize TopBarSize(300, 29);

// Loaded with the first popup and kept for the process: wx must not free them after it has shut down.
struct FolderSkin
{
    wxFont labelFont;
    wxBitmap background;
    wxBitmap topBar;
    wxBitmap minimize[3];
    wxBitmap close[3];
    // Indexed directly by the ESGM_ mode, so the three mode values must stay within 0 to 2.
    wxBitmap titles[3];
};

wxBitmap loadPng(const wxString& name)
{
    return loadSkinImage(name, wxBITMAP_TYPE_PNG);
}

// Filled on the first call and not at program start, because fonts and bitmaps need a running wx.
// The object is held by a plain pointer that is never deleted.
const FolderSkin& folderSkin()
{
    static const FolderSkin* skin = [] {
        FolderSkin* loaded = new FolderSkin;
        loaded->labelFont = getDefaultFont();
        // wx fonts are copied on write, so the default font itself keeps its size.
        loaded->labelFont.SetPointSize(8);
        loaded->background = loadPng(wxT("AddToFolderWindowBackground.png"));
        loaded->topBar = loadSkinImageSized(wxT("addWidgetWindowTopBar.png"), TopBarSize, wxBITMAP_TYPE_PNG);
        // The order fixes the index of each face: 0 normal, 1 under the mouse, 2 pressed. Index 1
        // of the minimize button, for example, is "btnMinManager_over.png".
        const wxString states[3] = {wxT("_normal.png"), wxT("_over.png"), wxT("_down.png")};
        for (int i = 0; i < 3; ++i) {
            loaded->minimize[i] = loadPng(wxT("btnMinManager") + states[i]);
            loaded->close[i] = loadPng(wxT("btnCloseManager") + states[i]);
        }
        loaded->titles[ESGM_ADD] = loadPng(wxT("titleAddFav.png"));
        loaded->titles[ESGM_COPY] = loadPng(wxT("titleCopyTo.png"));
        loaded->titles[ESGM_MOVE] = loadPng(wxT("titleMoveTo.png"));
        return loaded;
    }();
    return *skin;
}

// Takes the faces as an array of exactly three, in the order in which folderSkin loads them.
qzBitmapButton* makeTitleButton(qzAddToFolderWindow* window, const wxBitmap (&faces)[3], const wxPoint& position)
{
    qzBitmapButton* button = new qzBitmapButton(window, true, window, wxID_ANY, faces[0], position, wxSize(20, 17),
                                                0, wxDefaultValidator, wxT("qzBitmapButton"));
    button->SetBitmapCurrent(faces[1]);
    button->SetBitmapPressed(faces[2]);
    return button;
}

}  // namespace

// The popup floats on its parent only when there is one, as wx demands a parent for that style.
qzAddToFolderWindow::qzAddToFolderWindow(int mode, wxWindow* parent, int id)
    : qzBmpBlendWindow(parent, id, wxString(L"澄屿AddToFolderWindow"), wxPoint(0, 0),
                       WindowSize, parent ? wxFRAME_FLOAT_ON_PARENT : 0)
{
    const FolderSkin& skin = folderSkin();
    {
        wxLogNull quiet;  // the icon is a resource of the program, absent from the tests
        wxIcon icon(wxT("AMAIN"));
        if (icon.IsOk())
            SetIcon(icon);
    }
    Bind(qzEVT_PAINT_ACTION, &qzAddToFolderWindow::onPaintAction, this);
    Bind(wxEVT_CLOSE_WINDOW, &qzAddToFolderWindow::onCloseWindow, this);
    // The popup watches the main window so that it learns of its end. Every path that lets go of
    // this pointer must unbind the handler too, or the main window would call into a popup that is
    // gone.
    m_mainWindow = parent;
    if (m_mainWindow)
        m_mainWindow->Bind(wxEVT_DESTROY, &qzAddToFolderWindow::onMainWindowDestroyed, this);

    m_topBar = new qzStaticBitmap(this, true, this, wxID_ANY, skin.topBar, wxPoint(1, 26), TopBarSize, 0,
                                  wxT("qzStaticBitmap"));
    m_topBar->setBorderColour(wxColour(255, 255, 255, 0));
    m_topBar->setBorderSize(wxSize(0, 0));
    m_topBar->setBackgroundBrush(*wxTRANSPARENT_BRUSH);
    enableDragBy(m_topBar.get());

    m_confirm = new qzBitmapLabelButton(this, true, this, wxID_ANY, wxNullBitmap, wxPoint(255, 322), wxSize(53, 22),
                                        0, wxDefaultValidator, wxT("qzBitmapButton"));
    m_confirm->setLabelText(wxString());
    m_confirm->setTextColour(*wxWHITE);
    m_confirm->setTextFont(skin.labelFont);
    m_confirm->Bind(wxEVT_BUTTON, &qzAddToFolderWindow::onConfirm, this);

    m_minimize = makeTitleButton(this, skin.minimize, wxPoint(256, 8));
    m_minimize->Bind(wxEVT_BUTTON, &qzAddToFolderWindow::onMinimizeButton, this);
    m_close = makeTitleButton(this, skin.close, wxPoint(276, 8));
    m_close->Bind(wxEVT_BUTTON, &qzAddToFolderWindow::onCloseButton, this);

    // A child of the top bar, so its position counts from the bar's corner. The add title is only
    // a start value until applyMode sets the one for the mode.
    m_title = new qzStaticBitmap(m_topBar.get(), true, m_topBar.get(), wxID_ANY, skin.titles[ESGM_ADD],
                                 wxPoint(3, 0), wxSize(152, 29), 0, wxT("qzStaticBitmap"));
    m_title->setBitmapAlignment(QZ_ALIGN_LEFT | QZ_ALIGN_VCENTRE);
    m_title->setScaleBitmap(true);
    m_title->setBackgroundBrush(*wxTRANSPARENT_BRUSH);
    enableDragBy(m_title.get());

    m_groups = new qzAWWCategorySelectionList(this, false, this, wxID_ANY, wxPoint(8, 60), wxSize(282, 254), 0,
                                              wxT("qzTransPanel"), ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
    m_groups->SetBackgroundColour(wxColour(255, 255, 255, 255));
    m_groups->setBackgroundBrush(wxBrush(wxColour(255, 255, 255, 255)));
    m_groups->setBorderPen(*wxBLACK_PEN);

    // Must follow the creation of the title and the confirm button, since it sets pictures on
    // both.
    applyMode(mode);
    // Registered last, so the application gets hold of the popup only once its controls exist.
    if (GalleryApp* app = galleryApp())
        app->setAddToFolderWindow(this);
}

qzAddToFolderWindow::~qzAddToFolderWindow()
{
    // Ended by any other way than an answer: the task must still hear of it, or the main window would stay
    // disabled. Going with the main window, the popup holds no task any more.
    if (m_mainWindow)
        m_mainWindow->Unbind(wxEVT_DESTROY, &qzAddToFolderWindow::onMainWindowDestroyed, this);
    // Does nothing when an answer was already given or the task has been dropped.
    answer(nullptr);
    GalleryApp* app = galleryApp();
    // Another popup may have registered itself since; its entry must not be cleared.
    if (app && app->getAddToFolderWindow() == this)
        app->setAddToFolderWindow(nullptr);
}

// Chooses the title and the confirm button's three faces for the mode.
void qzAddToFolderWindow::applyMode(int mode)
{
    const wxBitmap* faces[3] = {};
    switch (mode) {
    case ESGM_ADD:
        faces[0] = &btnAddFavNormal, faces[1] = &btnAddFavHover, faces[2] = &btnAddFavDown;
        break;
    case ESGM_COPY:
        faces[0] = &btnCopyToNormal, faces[1] = &btnCopyToHover, faces[2] = &btnCopyToDown;
        break;
    case ESGM_MOVE:
        faces[0] = &btnMoveToNormal, faces[1] = &btnMoveToHover, faces[2] = &btnMoveToDown;
        break;
    default:
        // Leaving here also keeps an unknown mode from being used as an index into the titles.
        return;
    }
    m_title->SetBitmap(folderSkin().titles[mode]);
    m_confirm->SetBitmapLabel(*faces[0]);
    m_confirm->SetBitmapCurrent(*faces[1]);
    m_confirm->SetBitmapPressed(*faces[2]);
    // The button takes the size of its pressed face. A bitmap that did not load has no size to
    // give, so the button then keeps the one from the constructor.
    if (faces[2]->IsOk())
        m_confirm->SetSize(faces[2]->GetSize());
}

// Collects the candidates from the library, the favourites group first so that it becomes the top
// row. Without a task or a library the list stays empty.
void qzAddToFolderWindow::setTask(const AutoCleanComInterface<qzISelectGroupTask>& task, int extraCount)
{
    std::vector<qzIGroup*> candidates;
    qzLibrary* library = galleryLibrary();
    if (task && library) {
        // One more than the library's count, for the favourites group put in front.
        candidates.reserve(library->getWidgetGroupSize(false) + 1);
        candidates.push_back(library->getSystemWidgetGroup(ESWGT_FAVORITES));
        library->getAllWidgetGrps(candidates, false);
    }
    setTask(task, extraCount, candidates);
}

// Takes over one reference for each candidate: it goes on to the group's row, or is released here
// when there is no task or the task excludes the group. Rows are only appended and the answered
// flag is never reset, so a popup serves one task.
void qzAddToFolderWindow::setTask(const AutoCleanComInterface<qzISelectGroupTask>& task, int extraCount,
                                  const std::vector<qzIGroup*>& candidates)
{
    m_task.attach(task.get(), true);
    std::vector<qzIGroup*> excluded;
    if (m_task)
        m_task->getExcludedGroups(excluded);
    for (qzIGroup* group : candidates) {
        if (group && !m_task) {
            group->Release();
            continue;
        }
        if (!group)
            continue;
        // Compared by address, so the task has to name the same group objects that the candidates
        // hold.
        if (std::find(excluded.begin(), excluded.end(), group) != excluded.end()) {
            group->Release();
            continue;
        }
        const int limit = group->getMaxViewCount();
        // A limit of -1 means no limit. With a limit of 10 and 8 views, 2 more still fit because
        // 10 is not above 10, while 3 more make 11 and the group counts as full.
        const bool full = limit != -1 && group->getViewCount() + extraCount > limit;
        const int row = m_groups->addGroupRow(group, -1);
        if (!full)
            continue;
        // A full group stays in the list, marked and disabled, so the user can see why it cannot
        // be chosen.
        if (qzCategoryItem* item = dynamic_cast<qzCategoryItem*>(m_groups->itemAt(row))) {
            item->setFull(true);
            item->enableItem(false);
        }
    }
}

// The caller's reference to the group passes on to the new row.
void qzAddToFolderWindow::onGroupAdded(qzIGroup* group)
{
    m_groups->addGroupRowInOrder(group);
}

void qzAddToFolderWindow::onGroupRemoved(qzIGroup* group)
{
    m_groups->removeGroupRow(group);
}

void qzAddToFolderWindow::onGroupRenamed(qzIGroup* group)
{
    m_groups->relabelGroupRow(group);
}

// Null means cancelled; an empty vector is a real answer with no group in it.
void qzAddToFolderWindow::answer(const std::vector<qzIGroup*>* groups)
{
    if (m_answered)
        return;
    // Set before the task is called, so that a callback which closes or destroys the popup cannot
    // cause a second answer.
    m_answered = true;
    if (!m_task)
        return;
    if (groups)
        m_task->onGroupsSelected(*groups);
    else
        m_task->onCancelled();
}

void qzAddToFolderWindow::onConfirm(wxCommandEvent&)
{
    std::vector<qzCategoryItem*> rows;
    m_groups->getCheckedGroups(&rows, nullptr);
    std::vector<qzIGroup*> groups;
    // The groups are borrowed from their rows without a reference of their own, so they are valid
    // only as long as the rows are.
    for (qzCategoryItem* row : rows)
        if (qzIGroup* group = row->getGroup())
            groups.push_back(group);
    // The answer must come before Destroy, while the rows still hold the groups. Confirming with
    // nothing ticked reports an empty selection, not a cancellation.
    answer(&groups);
    Destroy();
}

void qzAddToFolderWindow::onCloseButton(wxCommandEvent&)
{
    answer(nullptr);
    Destroy();
}

// Closing the window by other means than its button also counts as cancelling, and the close is
// never vetoed.
void qzAddToFolderWindow::onCloseWindow(wxCloseEvent&)
{
    answer(nullptr);
    Destroy();
}

void qzAddToFolderWindow::onMainWindowDestroyed(wxWindowDestroyEvent& event)
{
    // Lets the other handlers of the main window see its destruction as well.
    event.Skip();
    if (event.GetEventObject() != m_mainWindow)
        return;  // one of its children
    // Unbound and forgotten here, so the destructor does not touch the main window again.
    m_mainWindow->Unbind(wxEVT_DESTROY, &qzAddToFolderWindow::onMainWindowDestroyed, this);
    m_mainWindow = nullptr;
    // The main window has freed its action bar, the task, already: its reference goes with it.
    m_task.detach();
}

void qzAddToFolderWindow::onMinimizeButton(wxCommandEvent&)
{
    minimize();
}

void qzAddToFolderWindow::onRestore(bool restored)
{
    qzBmpBlendWindow::onRestore(restored);
    m_minimize->Refresh();
}

void qzAddToFolderWindow::OnActivate(wxActivateEvent&)
{
}

void qzAddToFolderWindow::onPaintAction(qzPaintActionEvent&)
{
    // The background comes from the skin that the constructor has already loaded, so painting
    // reads no files.
    paintWindowBackground(this, this, folderSkin().background, wxBrush(wxColour(0, 0, 0, 127)));
}
