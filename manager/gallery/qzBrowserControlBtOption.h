#pragma once
// The action bar under the browser. Not a window: it makes its buttons children of the main
// window, lays them out in a row ending at a fixed point, handles their clicks, and is the
// select-group task of the add-to-folder window it opens.
#include "manager/gallery/model/qzIBrowserControlBtOption.h"
#include "manager/dialogs/qzISelectGroupTask.h"
#include "toolkit/qzILayoutListItem.h"
#include "toolkit/qzLayoutInnerList.h"
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <vector>

class qzIManagerBrowser;
class qzINavMenu;
class qzINavMenuItem;
class qzIView;
class qzObjectIns;
class qzTransCommonObject;
class qzWidget;
class wxWindow;

// Puts the widgets at the end of the group, each taken out first when the group holds it already.
// Only position -1 is supported: any other throws ToBeImplementedException before anything changes.
void addWidgetsToGroup(qzIGroup* group, const std::vector<qzWidget*>& widgets, int position, bool useTransaction);
// Takes the views out of their group and their tiles off the item's pages; null does nothing.
void removeViewsFromItem(qzINavMenuItem* item, std::vector<qzIView*>& views, bool useTransaction);
// Closes the instance on the desktop, keeping it in the library; null does nothing.
void closeWidgetInstance(qzObjectIns* instance, bool useTransaction);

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

    // Only the selected tiles are shown (the search box hides), or all again.
    void setShowSelectedOnly(bool selectedOnly);
    bool isShowSelectedOnly() const { return m_selectedOnly; }
    int getMode() const { return m_mode; }
    // The button of a mask bit, or of the show-all button with 0; null before the first showing.
    wxWindow* getButton(int bit) const;
    const qzLayoutInnerList& getLayout() const { return m_layout; }

    // The clicks, by mask bit (0 for show all).
    void click(int bit);

protected:
    // The parts of the main window the bar acts on; each null while missing.
    virtual qzINavMenu* getNavMenu();
    virtual qzIManagerBrowser* getBrowser();
    virtual void showSearchControls(bool show);
    // Opens the add-to-folder window for this task in the current mode.
    virtual void openGroupWindow(int selectedCount);

private:
    static void loadBitmaps();
    void createButtons();
    qzINavMenuItem* getActiveMenuItem();
    // The active item's selected views that pass the match, one reference each, by position.
    void collectSelectedViews(std::vector<qzIView*>& out);

    void selectPage(bool selected);
    void openWithMode(int mode);
    void deleteSelected();
    void deleteAll();
    void closeAll();
    void closeSelected();
    void viewAllTags();
    void onButtonClicked(wxCommandEvent& event);

    wxPoint m_anchor;
    wxSize m_rowSize;
    // Indexed like the table of buttons, empty before the first showing; the parent window destroys them.
    std::vector<qzILayoutListItem*> m_buttons;
    qzLayoutInnerList m_layout;
    qzTransCommonObject* m_parentObject;
    wxWindow* m_parent;
    int m_mode = ESGM_NONE;
    // Set only while the bar's own selection match is in force, so that a search match is never taken for it.
    bool m_selectedOnly = false;
};
