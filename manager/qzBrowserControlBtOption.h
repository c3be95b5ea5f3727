#pragma once
// The action bar under the browser. Not a window: it makes its buttons children of the main
// window, lays them out in a row ending at a fixed point, handles their clicks, and is the
// select-group task of the add-to-folder window it opens.
#include "manager/qzIBrowserControlBtOption.h"
#include "manager/qzISelectGroupTask.h"
#include <wx/event.h>
#include <wx/gdicmn.h>

class qzTransCommonObject;
class wxWindow;

class qzBrowserControlBtOption : public wxEvtHandler, public qzIBrowserControlBtOption, public qzISelectGroupTask
{
public:
    // anchor: the row's top-right pixel in the parent's client coordinates. Creates no button yet.
    qzBrowserControlBtOption(qzTransCommonObject* parentObject, wxWindow* parent, const wxPoint& anchor,
                             const wxSize& rowSize);
    ~qzBrowserControlBtOption() override;

    void showButtons(int mask) override;

    // Lives as long as the main window: counting changes nothing.
    int addRef() override;
    int release() override;
    void getExcludedGroups(std::vector<qzIGroup*>& out) override;
    void onGroupsSelected(const std::vector<qzIGroup*>& groups) override;
    void onCancelled() override;
};
