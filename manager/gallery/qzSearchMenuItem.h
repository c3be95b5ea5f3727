#pragma once
// The menu row of the tags group: a search bar that opens the web site's search page, above the
// server's tag cloud as one page of links. Its tiles come only from the server: single insertions
// and removals are refused.
#include "manager/gallery/model/ServerListSchedule.h"
#include "manager/gallery/qzNavMenuItem.h"

class qzBitmapLabelButton;
class qzCombobox;
class qzShowTagListEvent;
class qzStaticBitmap;
class qzTextCtrl;

class qzSearchMenuItem : public qzNavMenuItem
{
public:
    qzSearchMenuItem(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                     const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = 0,
                     const wxValidator& validator = wxDefaultValidator, const wxString& name = wxButtonNameStr);
    ~qzSearchMenuItem() override;

    bool onToggledOn(qzIManagerBrowser* browser) override;
    bool onToggledOff(qzIManagerBrowser* browser, _qzPageSet* pages, int pageIndex) override;
    void reloadFromServer(bool force) override;
    const qzMargins& getPageLayout() override;
    wxSize& getItemViewSize(wxSize& out, qzIView* view) override;
    qzIPageView* createPage(qzIManagerBrowser* browser) override;
    qzIPageItemView* createItemView(qzIPageView* page, bool show) override;

    // Only an insertion at the end (-1) is taken; the others throw ToBeImplementedException.
    bool insertView(qzIView* view, int position) override;
    bool insertViews(std::vector<qzIView*>& views, std::vector<int>* positions) override;
    bool removeViews(std::vector<qzIView*>& views) override;
    bool removeView(qzIView* view) override;
    bool removeWidget(qzIWidget* widget) override;
    bool removePage(qzIPageView* page) override;
    bool removePageAt(int index) override;

    ServerListSchedule& getSchedule() { return m_schedule; }

private:
    static void loadSkins();
    void buildSearchBar(qzIManagerBrowser* browser);
    void showSearchBar(bool show);
    void onSearchClicked(wxCommandEvent& event);
    void onTagList(qzShowTagListEvent& event);
    // Whether the item's page shows a tile of the view.
    bool showsView(qzIView* view);

    qzTextCtrl* m_searchText = nullptr;
    qzBitmapLabelButton* m_searchButton = nullptr;
    qzStaticBitmap* m_searchIcon = nullptr;
    qzStaticBitmap* m_tagsHeading = nullptr;
    qzCombobox* m_kindChoice = nullptr;
    ServerListSchedule m_schedule;
};
