#pragma once
// The popup of the add-to-favourites, copy and move buttons: it lists the groups the selected
// widgets can go to and hands the ticked ones to its select-group task. It changes no group itself.
#include "manager/qzISelectGroupTask.h"
#include "share/AutoCleanComInterface.h"
#include "toolkit/qzBmpBlendWindow.h"

class qzIGroup;
class qzPaintActionEvent;

class qzAddToFolderWindow : public qzBmpBlendWindow
{
public:
    // mode: an EnumSelectGroupMode other than ESGM_NONE. Built hidden.
    qzAddToFolderWindow(int mode, wxWindow* parent, int id);
    // Releases the task.
    ~qzAddToFolderWindow() override;

    // Keeps the task (with a reference of its own) and fills the list; extraCount widgets are to go in.
    void setTask(const AutoCleanComInterface<qzISelectGroupTask>& task, int extraCount);
    // Groups changed while the popup is open. onGroupAdded takes over the caller's reference.
    void onGroupAdded(qzIGroup* group);
    void onGroupRemoved(qzIGroup* group);
    void onGroupRenamed(qzIGroup* group);

    void onRestore(bool restored) override;
    void OnActivate(wxActivateEvent& event) override;
    virtual void onPaintAction(qzPaintActionEvent& event);
};
