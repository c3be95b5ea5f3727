#pragma once
// The popup of the add-to-favourites, copy and move buttons: it lists the groups the selected
// widgets can go to and hands the ticked ones to its select-group task. It changes no group itself.
#include "manager/dialogs/qzISelectGroupTask.h"
#include "share/AutoCleanComInterface.h"
#include "toolkit/WindowPtr.h"
#include "toolkit/qzBmpBlendWindow.h"
#include <vector>

class qzAWWCategorySelectionList;
class qzBitmapButton;
class qzBitmapLabelButton;
class qzIGroup;
class qzPaintActionEvent;
class qzStaticBitmap;
class wxCloseEvent;
class wxWindowDestroyEvent;

class qzAddToFolderWindow : public qzBmpBlendWindow
{
public:
    // mode: an EnumSelectGroupMode other than ESGM_NONE. Built hidden.
    qzAddToFolderWindow(int mode, wxWindow* parent, int id);
    // Releases the task.
    ~qzAddToFolderWindow() override;

    // Keeps the task (with a reference of its own) and fills the list; extraCount widgets are to go in.
    void setTask(const AutoCleanComInterface<qzISelectGroupTask>& task, int extraCount);
    // The same over the candidates given (favourites first, one reference each, taken over) in place of
    // the library's groups.
    void setTask(const AutoCleanComInterface<qzISelectGroupTask>& task, int extraCount,
                 const std::vector<qzIGroup*>& candidates);
    // Groups changed while the popup is open. onGroupAdded takes over the caller's reference.
    void onGroupAdded(qzIGroup* group);
    void onGroupRemoved(qzIGroup* group);
    void onGroupRenamed(qzIGroup* group);

    void onRestore(bool restored) override;
    void OnActivate(wxActivateEvent& event) override;
    virtual void onPaintAction(qzPaintActionEvent& event);

    qzAWWCategorySelectionList* getGroupList() const { return m_groups.get(); }
    qzBitmapLabelButton* getConfirmButton() const { return m_confirm.get(); }
    qzStaticBitmap* getTitle() const { return m_title.get(); }

private:
    void applyMode(int mode);
    void onConfirm(wxCommandEvent& event);
    void onCloseButton(wxCommandEvent& event);
    void onMinimizeButton(wxCommandEvent& event);
    // Alt+F4 and the like end the popup as the close button does.
    void onCloseWindow(wxCloseEvent& event);
    // Going with the main window, the popup drops its task unreleased: the main window owned and freed it.
    void onMainWindowDestroyed(wxWindowDestroyEvent& event);
    // The task hears the answer once: the ticked groups, or that the user closed the popup.
    void answer(const std::vector<qzIGroup*>* groups);

    WindowPtr<qzStaticBitmap> m_title;
    WindowPtr<qzStaticBitmap> m_topBar;
    WindowPtr<qzBitmapLabelButton> m_confirm;
    WindowPtr<qzBitmapButton> m_minimize;
    WindowPtr<qzBitmapButton> m_close;
    WindowPtr<qzAWWCategorySelectionList> m_groups;
    AutoCleanComInterface<qzISelectGroupTask> m_task;
    bool m_answered = false;
    wxWindow* m_mainWindow = nullptr;
};
