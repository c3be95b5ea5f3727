#pragma once
// The navigation menu: the left-hand list of the main window with one row per widget group and the
// menu toolbar below the active row. Activating a row moves the pages of the previous row out of
// the browser, lets the new row put its own in, and then frees the pages of rows long inactive.
#include "manager/gallery/model/qzINavMenu.h"
#include "manager/gallery/qzNavMenuMemoryCleaner.h"
#include "toolkit/qzCategorySelectionList.h"

class qzIManagerBrowser;
class qzListEvent;
class qzNavMenuToolbar;

class qzMWCategorySelectionList : public qzCategorySelectionList, public qzINavMenu
{
public:
    qzMWCategorySelectionList(qzITransObject* parentObject, bool transparent, wxWindow* parent,
                              wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                              const wxSize& size = wxDefaultSize, long style = 0,
                              const wxString& name = wxT("qzTransPanel"),
                              int features = ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
    ~qzMWCategorySelectionList() override;

    void setBrowser(qzIManagerBrowser* browser);
    qzIManagerBrowser* getBrowser();
    void onItemActivated(qzListEvent& event);

    void setCleanupLevel(int level) override;
    int insertItem(qzINavMenuItem* item, int row, bool delayPaint) override;
    qzINavMenuItem* removeItem(int row, bool delayPaint) override;
    bool takeItems(std::vector<qzINavMenuItem*>& out) override;
    qzINavMenuItem* itemAt(int row) override;
    int count() override;
    qzITransObject* getListTransObject() override;
    wxWindow* getListWindow() override;
    int getActiveIndex() override;
    void activateItem(int row, bool immediate) override;
    bool moveItem(qzINavMenuItem* item, qzINavMenuItem* after) override;
    int indexOf(qzINavMenuItem* item) override;

    static constexpr int NoRow = -2;
    // -2 while the toolbar is not in the list.
    int getToolbarRow() const { return m_toolbarRow; }
    qzNavMenuToolbar* getToolbar() const { return m_toolbar; }
    qzINavMenuItem* getActiveItem() const { return m_active; }
    const qzNavMenuMemoryCleaner& cleaner() const { return m_cleaner; }

private:
    void placeToolbar(int row);
    int toolbarTarget(int row);
    void tellToolbar();
    void deactivateActiveItem();
    // The nearest group row above row, else below it; -1 when there is none.
    int neighbourOf(int row);

    qzNavMenuToolbar* m_toolbar = nullptr;
    int m_toolbarRow = NoRow;
    qzIManagerBrowser* m_browser = nullptr;
    qzINavMenuItem* m_active = nullptr;
    qzNavMenuMemoryCleaner m_cleaner;
};
