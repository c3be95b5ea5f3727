#pragma once
// What the add-to-folder window works for: which groups to leave out, and what to do with the
// groups the user ticked. Held through AutoCleanComInterface<qzISelectGroupTask>.
#include <vector>

class qzIGroup;

// Which select-group window is open; the add-to-folder window takes the same numbers as its mode.
enum EnumSelectGroupMode
{
    ESGM_ADD = 0,
    ESGM_COPY = 1,
    ESGM_MOVE = 2,
    ESGM_NONE = 3
};

class qzISelectGroupTask
{
public:
    virtual int addRef() = 0;
    virtual int release() = 0;
    // Appends the groups the window must not offer (no references).
    virtual void getExcludedGroups(std::vector<qzIGroup*>& out) = 0;
    // The user confirmed with these groups ticked, in the window's row order; may be empty.
    virtual void onGroupsSelected(const std::vector<qzIGroup*>& groups) = 0;
    // The user closed the window without confirming.
    virtual void onCancelled() = 0;

protected:
    virtual ~qzISelectGroupTask() {}
};
